#pragma once

#include "animation/render_state.h"
#include "render/draw_area.h"
#include "render/gl_targets.h"
#include "sdk/pf_effect.h"

// The part of the column target the final pass reads when the columns cover `counter` (pixels of
// the output): the whole target where perspective or feather move pixels, else the counter with a
// margin. The mode passes clear only this part of the column target.
PixelRect ColumnTargetArea(const RenderState& state, const PixelRect& counter);

// Resolves the column target, applies perspective and feather when asked for, reorders the
// channels for the host and reads the image back into the output world. Without perspective and
// feather only the pixels around `counter` are resolved, copied and read; the rest of the output
// stays as smart render cleared it. Owns and destroys columnTarget. Expects the thread's context
// current and blending off. Always returns 0.
PF_Err RenderFinalPass(PF_InData* in_data, RenderState& state, FrameBuffer columnTarget, const PixelRect& counter);
