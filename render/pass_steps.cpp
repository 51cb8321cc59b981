/*
 * Holds the steps the mode passes share, in the order a pass uses them. The thread's GL state is
 * turned into a PassResult, and the pass's draw function is called only when that state is ready.
 * A pass then opens by reading the context's texture size limit and preparing the host texture
 * into a premultiplied target, which the preprocessed view shows at once. Per column, the prepared
 * texture can be blurred through two targets, drawing only inside scissor rectangles around the
 * texels the column draw will read. These steps share one UniformMap, whose "videoTexture" entry
 * each step leaves naming its own result.
 */
#include "render/pass_steps.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "host/param_index.h"
#include "render/show_target.h"
#include "render/size_limit_message.h"

PassResult RunWithThreadGL(PF_InData* in_data, PF_OutData* out_data, RenderState& state,
                           PF_Err (*draw)(PF_InData*, PF_OutData*, RenderState&)) {
  // READY draws. NONE means no GL at all, so nothing is drawn and no error is reported. UNUSABLE
  // falls through to the out-of-memory answer.
  switch (EnsureThreadGLState(in_data)) {
    case ThreadGL::THREAD_GL_READY: return PassResult{false, draw(in_data, out_data, state)};
    case ThreadGL::THREAD_GL_NONE: return PassResult{true, PF_Err_NONE};
    case ThreadGL::THREAD_GL_UNUSABLE: break;
  }
  // GL exists and this thread has none: a frame the host must not keep as drawn.
  return PassResult{false, PF_Err_OUT_OF_MEMORY};
}

PassOpening OpenPass(PF_InData* in_data, PF_OutData* out_data, RenderState& state, std::int32_t requiredHeight,
                     bool alwaysSetBackgroundColor) {
  PassOpening opening;
  GLint limit = 0;
  // This is the current context's limit; the caller also tests the output's size against it.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  opening.limit = limit;
  // A texture the context cannot hold would be uploaded into nothing, and the counter drawn from
  // it blank without a word.
  const PF_EffectWorld& texture = *state.texture;
  if (ExceedsSizeLimit(out_data, texture.width, texture.height, limit)) {
    // requiredHeight is stored here for the warnings, before the pass ends without an error.
    state.requiredTextureHeight = requiredHeight;
    opening.end = PF_Err_NONE;
    return opening;
  }
  const ProgramSet& programs = CurrentThreadGLState()->programs;
  // The prepared target may not have been made. The preprocessed view below checks it, and the
  // mode passes check it with FrameBuffersMade.
  opening.prepared = PrepareTexture(state, programs, opening.uniforms, alwaysSetBackgroundColor);
  if (state.view == VIEW_INPUT_PREPROCESSED) {
    // This view shows the prepared texture and nothing more, so the pass ends with that display's
    // result.
    opening.end = FrameBuffersMade({opening.prepared.get()}) ? ShowTargetInOutput(in_data, opening.prepared.get(), state)
                                                             : kTargetNotMade;
  }
  return opening;
}

ScopedFrameBuffer PrepareTexture(const RenderState& state, const ProgramSet& programs, UniformMap& uniforms,
                                 bool alwaysSetBackgroundColor) {
  const PF_EffectWorld& texture = *state.texture;
  // Single-sample and not wrapping. It is destroyed when this function returns, after
  // PROGRAM_PREPARE has read it.
  const ScopedFrameBuffer upload(CreateFrameBufferForWorld(texture, false, 1, GL_RGBA32F));
  // Without the upload there is nothing to prepare; the caller sees a target that was not made.
  if (!FrameBuffersMade({upload.get()})) return ScopedFrameBuffer();
  UploadWorldTexture(upload->colorTexture.textureId, state.bitDepth, texture);
  // The prepared target wraps as repeatEdge asks; the caller checks whether it was made.
  ScopedFrameBuffer prepared(CreateFrameBufferForWorld(texture, state.repeatEdge, 1, GL_RGBA32F));
  uniforms["videoTexture"] = MakeUniformTexture2D(upload->colorTexture.textureId);
  uniforms["bgOpacityF"] = MakeUniformFloat(static_cast<float>(state.backgroundOpacity));
  if (alwaysSetBackgroundColor || state.backgroundOpacity > 0) {
    const PF_PixelFloat& c = state.backgroundColor;
    uniforms["bgColorF"] = MakeUniformVec3(c.red, c.green, c.blue);
  }
  RunPass(prepared.get(), programs[PROGRAM_PREPARE], uniforms, false, 0, 0, false);
  return prepared;
}

void RunPassWithin(const std::vector<PixelRect>& rects, const FrameBuffer& target, std::uint32_t program,
                   const UniformMap& uniforms) {
  for (const PixelRect& r : rects) {
    // The scissor limits the full-target draw to r while within is alive; an empty list draws
    // nothing.
    const ScopedScissor within(r);
    RunPass(target, program, uniforms, false, 0, 0, false);
  }
}

void BlurColumn(RenderState& state, Column& column, double textureHeight, const FrameBuffer& source,
                const FrameBuffer& blurA, const FrameBuffer& blurB, const TextureWindow& read,
                const ProgramSet& programs, UniformMap& uniforms) {
  // With blending off, the blur passes overwrite the targets' texels instead of compositing onto
  // them.
  glDisable(GL_BLEND);
  std::int32_t steps = state.blurSamples;
  // Below 0.01 the column counts as still: with 0 steps the first pass copies the source.
  // blurStride keeps its earlier value.
  if (column.blur < 0.01) {
    column.blur = 0;
    steps = 0;
  } else {
    // The stride is in texture units per step. For example, textureHeight 500, blur 10,
    // blurSamples 5 and uniformScale 1 give 0.004, two texels per step.
    state.blurStride = 1.0 / textureHeight * (column.blur / state.blurSamples) * state.uniformScale;
  }
  const float smoothingStride = static_cast<float>(1.0 / textureHeight);
  // Truncated square root, clamped to [0, blurSamples]: blur 10 gives 3 steps, blur 0 gives none.
  const std::int32_t smoothingSteps =
      std::clamp(static_cast<std::int32_t>(std::sqrt(column.blur)), 0, state.blurSamples);
  // Both targets have the source's size and wrap as it does; the smoothing pass reaches
  // smoothingSteps strides above and below each texel it writes.
  const std::int32_t w = blurA.colorTexture.width, h = blurA.colorTexture.height;
  // In whole-target drawing, both passes cover all of blurA.
  const bool whole = WholeTargetDrawing();
  const std::vector<PixelRect> lastRead =
      whole ? std::vector<PixelRect>{WholeTarget(blurA)} : TexelsRead(read, w, h, state.repeatEdge, 0);
  const std::vector<PixelRect> firstRead =
      whole || !state.twoPassBlur
          ? lastRead
          : TexelsRead(read, w, h, state.repeatEdge, static_cast<double>(smoothingSteps) * smoothingStride * h);

  uniforms["videoTexture"] = MakeUniformTexture2D(source.colorTexture.textureId);
  uniforms["stride"] = MakeUniformFloat(static_cast<float>(state.blurStride));
  uniforms["steps"] = MakeUniformInt(steps);
  // The first pass goes from the source into blurA over the widened rectangles.
  RunPassWithin(firstRead, blurA, programs[PROGRAM_BLUR], uniforms);
  uniforms["videoTexture"] = MakeUniformTexture2D(blurA.colorTexture.textureId);
  // The smoothing pass reads blurA into blurB, and "videoTexture" then names blurB. Without it,
  // "videoTexture" stays on blurA.
  if (state.twoPassBlur) {
    uniforms["stride"] = MakeUniformFloat(smoothingStride);
    uniforms["steps"] = MakeUniformInt(smoothingSteps);
    RunPassWithin(lastRead, blurB, programs[PROGRAM_BLUR], uniforms);
    uniforms["videoTexture"] = MakeUniformTexture2D(blurB.colorTexture.textureId);
  }
  // Blending is back on for the column draw that follows.
  glEnable(GL_BLEND);
}
