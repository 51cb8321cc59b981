#include "render/final_pass.h"

#include <GL/glew.h>

#include <cmath>

#include "host/param_index.h"
#include "render/draw_records.h"
#include "render/thread_gl_state.h"

PF_Err RenderFinalPass(PF_InData* in_data, RenderState& state, FrameBuffer columnTarget) {
  const ScopedFrameBuffer columns(columnTarget);
  const ProgramSet& programs = CurrentThreadGLState->programs;
  PF_EffectWorld& output = *state.output;
  const double wo = output.width;
  const double ho = output.height;
  const double ht = state.texture ? state.texture->height : 0;
  UniformMap uniforms;

  const ScopedFrameBuffer outputTarget(CreateFrameBufferForWorld(output, false, 1, GL_RGBA32F));

  ScopedFrameBuffer resolved;
  if (state.msaaSamples > 1) {
    resolved = ScopedFrameBuffer(CreateFrameBufferForWorld(output, false, 1, GL_RGBA32F));
    BlitFrameBuffer(columns.get(), resolved.get());
    uniforms["videoTexture"] = MakeUniformTexture2D(resolved->colorTexture.textureId);
  } else {
    uniforms["videoTexture"] = MakeUniformTexture2D(columns->colorTexture.textureId);
  }
  // A target that could not be made samples as opaque black: the frame stays as it was instead.
  if (!FrameBuffersMade({columns.get()}) || (state.msaaSamples > 1 && !FrameBuffersMade({resolved.get()})))
    return PF_Err_NONE;

  // Height of the whole character strip in texture pixels; Glyphs take the Text formula.
  const double geoHeight =
      state.mode == MODE_NUMBERS
          ? ht
          : static_cast<double>(static_cast<std::int32_t>(std::ceil(ht * 0.1 * state.characterCount)));

  ScopedFrameBuffer perspectiveTarget;
  if (state.perspective != 0 || state.featherRadius != 0 || state.viewFeatherMap) {
    ScopedFrameBuffer mapTarget(CreateFrameBufferForWorld(output, true, 1, GL_RGBA32F));
    perspectiveTarget = ScopedFrameBuffer(CreateFrameBufferForWorld(output, true, 1, GL_RGBA32F));
    if (!FrameBuffersMade({mapTarget.get(), perspectiveTarget.get()})) return PF_Err_NONE;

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

  RunPass(outputTarget.get(), programs[PROGRAM_OUTPUT_COPY], uniforms, false, 0, 0, false);
  resolved = ScopedFrameBuffer();

  ReadBackFrameBuffer(outputTarget.get(), state.bitDepth, &output, 0, 0, GL_COLOR_ATTACHMENT0);
  in_data->utils->premultiply(in_data->effect_ref, false, &output);
  return PF_Err_NONE;
}
