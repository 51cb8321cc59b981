// Steps the Numbers pass and the Text and Glyphs pass share.
#pragma once

#include <optional>

#include "animation/render_state.h"
#include "render/draw_area.h"
#include "render/draw_records.h"
#include "render/gl_targets.h"
#include "render/mode_passes.h"
#include "render/program_set.h"
#include "render/thread_gl_state.h"

// Runs draw with the thread's context current once the thread's GL is ready; without it, answers
// as a pass that drew nothing.
PassResult RunWithThreadGL(PF_InData* in_data, PF_OutData* out_data, RenderState& state,
                           PF_Err (*draw)(PF_InData*, PF_OutData*, RenderState&));

// How every mode's pass begins: the context's size limit, the texture's size test, the texture
// prepared, and the preprocessed view, which ends the pass. A texture over the limit writes
// requiredHeight into the state, for the warnings, before the pass ends.
struct PassOpening {
  std::int32_t limit = 0;
  UniformMap uniforms;
  ScopedFrameBuffer prepared;
  std::optional<PF_Err> end;  // the pass's result when it ends here
};
PassOpening OpenPass(PF_InData* in_data, PF_OutData* out_data, RenderState& state, std::int32_t requiredHeight,
                     bool alwaysSetBackgroundColor);

// Uploads the texture world and draws it with PROGRAM_PREPARE into a new target of its size:
// premultiplied colour over the background fill. "bgColorF" is set only when the opacity is
// above 0 unless alwaysSetBackgroundColor. The upload target is gone on return.
ScopedFrameBuffer PrepareTexture(const RenderState& state, const ProgramSet& programs, UniformMap& uniforms,
                                 bool alwaysSetBackgroundColor);

// Blurs source along the strip for one column: a first pass of blurSamples steps into blurA, then
// (two-pass blur) a short smoothing pass into blurB. A column moving less than the threshold has
// its blur set to 0 and is copied. Only the texels that the column draw reads through `read` are
// drawn (with the second pass's reach in blurA). Leaves "videoTexture" naming the result; blending
// is off while it draws and on again after.
void BlurColumn(RenderState& state, Column& column, double textureHeight, const FrameBuffer& source,
                const FrameBuffer& blurA, const FrameBuffer& blurB, const TextureWindow& read,
                const ProgramSet& programs, UniformMap& uniforms);

// RunPass with the default quad once for each rectangle, drawing only inside it.
void RunPassWithin(const std::vector<PixelRect>& rects, const FrameBuffer& target, std::uint32_t program,
                   const UniformMap& uniforms);
