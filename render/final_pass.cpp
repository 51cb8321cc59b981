#include "render/final_pass.h"

#include <GL/glew.h>

#include <cmath>

#include "host/param_index.h"
#include "render/draw_records.h"
#include "render/pass_steps.h"
#include "render/thread_gl_state.h"

namespace {

// Pixels around the counter that are read back: every pixel a column sample can touch. The
// resolved and copied area is larger again, so that the bilinear copy never reaches a pixel that
// was not resolved.
constexpr std::int32_t kReadMargin = 2;
constexpr std::int32_t kWorkMargin = 4;

bool WarpsPixels(const RenderState& state) {
  return state.perspective != 0 || state.featherRadius != 0 || state.viewFeatherMap;
}

PixelRect ReadArea(const RenderState& state, const PixelRect& counter) {
  const PixelRect whole{0, 0, state.output->width, state.output->height};
  if (WarpsPixels(state) || WholeTargetDrawing()) return whole;
  return IntersectRect(GrowRect(counter, kReadMargin), whole);
}

// The rows and columns of the host world that GL rows and columns of `area` land in.
PF_EffectWorld WorldPart(const PF_EffectWorld& world, const PixelRect& area, std::int32_t bitDepth) {
  PF_EffectWorld part = world;
  const std::ptrdiff_t bytesPerPixel = bitDepth == 32 ? 16 : 4;
  part.width = area.x1 - area.x0;
  part.height = area.y1 - area.y0;
  if (part.width > 0 && part.height > 0 && world.data)
    part.data = static_cast<char*>(world.data) +
                static_cast<std::ptrdiff_t>(area.y0) * world.rowbytes + area.x0 * bytesPerPixel;
  return part;
}

PixelRect WorkArea(const RenderState& state, const PixelRect& counter) {
  const PixelRect whole{0, 0, state.output->width, state.output->height};
  const PixelRect read = ReadArea(state, counter);
  if (read.Empty()) return read;
  return IntersectRect(GrowRect(read, kWorkMargin - kReadMargin), whole);
}

}  // namespace

FrameBuffer CreateColumnTarget(const RenderState& state, const PixelRect& counter) {
  const auto samples = static_cast<std::uint32_t>(state.msaaSamples);
  const PixelRect area = WorkArea(state, counter);
  // A multisample target is only resolved by a blit, which reads by pixel position.
  if (samples > 1) return CreateFrameBufferWithin(*state.output, area, false, samples);
  const ScopedScissor within(area);
  return CreateFrameBufferForWorld(*state.output, false, samples, GL_RGBA32F);
}

PF_Err RenderFinalPass(PF_InData* in_data, RenderState& state, FrameBuffer columnTarget, const PixelRect& counter) {
  const ScopedFrameBuffer columns(columnTarget);
  const ProgramSet& programs = CurrentThreadGLState()->programs;
  PF_EffectWorld& output = *state.output;
  const double wo = output.width;
  const double ho = output.height;
  const double ht = state.texture ? state.texture->height : 0;
  const PixelRect readArea = ReadArea(state, counter);
  const PixelRect workArea = WorkArea(state, counter);
  UniformMap uniforms;

  const ScopedFrameBuffer outputTarget(CreateFrameBufferWithin(output, workArea, false, 1));

  ScopedFrameBuffer resolved;
  if (state.msaaSamples > 1) {
    // The copy samples the resolved image by texture coordinates, so it must have the frame's size.
    const ScopedScissor within(workArea);
    resolved = ScopedFrameBuffer(CreateFrameBufferForWorld(output, false, 1, GL_RGBA32F));
    BlitFrameBuffer(columns.get(), resolved.get());
    uniforms["videoTexture"] = MakeUniformTexture2D(resolved->colorTexture.textureId);
  } else {
    uniforms["videoTexture"] = MakeUniformTexture2D(columns->colorTexture.textureId);
  }
  // A target that could not be made samples as opaque black: the frame stays as it was instead.
  if (!FrameBuffersMade({columns.get(), outputTarget.get()}) ||
      (state.msaaSamples > 1 && !FrameBuffersMade({resolved.get()})))
    return kTargetNotMade;

  // Height of the whole character strip in texture pixels; Glyphs take the Text formula.
  const double geoHeight =
      state.mode == MODE_NUMBERS
          ? ht
          : static_cast<double>(static_cast<std::int32_t>(std::ceil(ht * 0.1 * state.characterCount)));

  ScopedFrameBuffer perspectiveTarget;
  if (WarpsPixels(state)) {
    ScopedFrameBuffer mapTarget(CreateFrameBufferForWorld(output, true, 1, GL_RGBA32F));
    perspectiveTarget = ScopedFrameBuffer(CreateFrameBufferForWorld(output, true, 1, GL_RGBA32F));
    if (!FrameBuffersMade({mapTarget.get(), perspectiveTarget.get()})) return kTargetNotMade;

    uniforms["xcoord"] = MakeUniformFloat(static_cast<float>(state.positionX / (wo * 0.5)));
    uniforms["ycoord"] = MakeUniformFloat(static_cast<float>(state.positionY / (ho * 0.5)));
    uniforms["heightRelF"] = MakeUniformFloat(static_cast<float>(state.heightRatio));
    uniforms["height"] = MakeUniformFloat(static_cast<float>(state.digitHeight));
    uniforms["scale"] = MakeUniformFloat(static_cast<float>(state.uniformScale));
    RunPass(mapTarget.get(), programs[PROGRAM_PERSPECTIVE_MAP], uniforms, false, 0, 0, false);

    uniforms["map"] = MakeUniformTexture2D(mapTarget->colorTexture.textureId);
    uniforms["perspF"] = MakeUniformFloat(static_cast<float>(state.perspective));
    uniforms["aspectF"] = MakeUniformFloat(static_cast<float>(ho / wo));
    uniforms["bicubicL"] = MakeUniformInt(state.msaaSamples);
    uniforms["previewFeatherL"] = MakeUniformInt(state.viewFeatherMap ? 1 : 0);
    uniforms["featherRadF"] = MakeUniformFloat(static_cast<float>(state.featherRadius));
    uniforms["geoToOutputHeightRatioF"] =
        MakeUniformFloat(static_cast<float>(geoHeight / state.characterCount * state.textHeight / ho));
    RunPass(perspectiveTarget.get(), programs[PROGRAM_PERSPECTIVE], uniforms, false, 0, 0, false);
    uniforms["videoTexture"] = MakeUniformTexture2D(perspectiveTarget->colorTexture.textureId);
  }

  RunPassWithin({workArea}, outputTarget.get(), programs[PROGRAM_OUTPUT_COPY], uniforms);
  resolved = ScopedFrameBuffer();

  PF_EffectWorld part = WorldPart(output, readArea, state.bitDepth);
  ReadBackFrameBuffer(outputTarget.get(), state.bitDepth, &part, readArea.x0, readArea.y0, GL_COLOR_ATTACHMENT0);
  return in_data->utils->premultiply(in_data->effect_ref, false, &output);
}
