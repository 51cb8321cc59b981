#include "render/mode_passes.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "host/param_index.h"
#include "render/draw_records.h"
#include "render/final_pass.h"
#include "render/gl_targets.h"
#include "render/matrix.h"
#include "render/pass_steps.h"
#include "render/show_target.h"
#include "render/size_limit_message.h"
#include "render/thread_gl_state.h"

namespace {

Vector3 Vec(double x, double y, double z) {
  return Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace

PF_Err RenderNumbersPass(PF_InData* in_data, PF_OutData* out_data, RenderState& state) {
  EnsureThreadGLState(in_data);
  const ThreadGLState* gl = UsableThreadGLState();
  if (!gl) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  const ProgramSet& programs = gl->programs;

  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);

  const PF_EffectWorld& texture = *state.texture;
  PF_EffectWorld& output = *state.output;
  state.requiredTextureHeight = static_cast<std::int32_t>(std::ceil(texture.height * 0.1 * state.textHeight));
  if (texture.width > limit || texture.height > limit) {
    WriteSizeLimitMessage(out_data, texture.width, texture.height, limit);
    return PF_Err_NONE;
  }

  UniformMap uniforms;
  ScopedFrameBuffer prepared = PrepareTexture(state, programs, uniforms, false);

  if (state.view == VIEW_INPUT_PREPROCESSED) {
    ShowTargetInOutput(in_data, prepared.get(), state);
    return PF_Err_NONE;
  }

  if (output.width > limit || output.height > limit) {
    WriteSizeLimitMessage(out_data, output.width, output.height, limit);
    return PF_Err_NONE;
  }

  ScopedFrameBuffer columnTarget(
      CreateFrameBufferForWorld(output, false, static_cast<std::uint32_t>(state.msaaSamples), GL_RGBA32F));

  const double wt = texture.width, ht = texture.height;
  const double wo = output.width, ho = output.height;
  const double us = state.uniformScale;
  Matrix4 placement = MultiplyMatrix(TranslationMatrix(Vec(2 / wo * state.positionX - 1, 2 / ho * state.positionY - 1, 0)),
                                     ScaleMatrix(Vec(wt / wo * 0.5 * us, ht / ho * us, 0)));

  ScopedFrameBuffer blurA, blurB;
  if (state.blurSamples > 1) {
    blurA = ScopedFrameBuffer(CreateFrameBufferForWorld(texture, state.repeatEdge, 1, GL_RGBA32F));
    blurB = ScopedFrameBuffer(CreateFrameBufferForWorld(texture, state.repeatEdge, 1, GL_RGBA32F));
  }
  // A target that could not be made would show as black in the frame; it stays cleared instead.
  if (!FrameBuffersMade({prepared.get()}) ||
      (state.blurSamples > 1 && !FrameBuffersMade({blurA.get(), blurB.get()})))
    return PF_Err_NONE;

  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const float separator = static_cast<float>(state.separatorWidth);
  for (std::int32_t i = 0; i < state.columnCount; ++i) {
    Column& column = state.columns[static_cast<std::size_t>(i)];

    if (state.blurSamples > 1 && column.kind == COLUMN_DIGIT) {
      BlurColumn(state, column, ht, prepared.get(), blurA.get(), blurB.get(), programs, uniforms);
    } else {
      uniforms["videoTexture"] = MakeUniformTexture2D(prepared->colorTexture.textureId);
    }

    uniforms["uvOffsetY"] = MakeUniformFloat(static_cast<float>(column.rollOffset));
    uniforms["xOffsetStartF"] = MakeUniformFloat(static_cast<float>(column.uStart));
    uniforms["debug_left"] = MakeUniformFloat(static_cast<float>(state.debugLeftPercent));
    uniforms["uvScaleY"] = MakeUniformFloat(static_cast<float>(column.uvScaleY));
    uniforms["widthF"] = MakeUniformFloat(static_cast<float>(column.width));

    float advance = 2.0f;
    if (column.kind == COLUMN_DECIMAL_POINT || column.kind == COLUMN_SEPARATOR) {
      // A narrow column is drawn with its left edge on the pen, then the pen comes back.
      MultiplyAssignMatrix(placement, TranslationMatrix(Vector3{-(1 - separator), 0, 0}));
      uniforms["bufferResizeMat"] = MakeUniformMat4(TransposeMatrix(placement));
      RunPass(columnTarget.get(), programs[PROGRAM_NUMBER_COLUMN], uniforms, true, separator, 0.1f, false);
      MultiplyAssignMatrix(placement, TranslationMatrix(Vector3{1 - separator, 0, 0}));
      advance = 2 * separator;
    } else {
      uniforms["bufferResizeMat"] = MakeUniformMat4(TransposeMatrix(placement));
      RunPass(columnTarget.get(), programs[PROGRAM_NUMBER_COLUMN], uniforms, true, 1.0f,
              static_cast<float>(column.uvScaleY), false);
    }
    MultiplyAssignMatrix(placement, TranslationMatrix(Vector3{advance, 0, 0}));
    MultiplyAssignMatrix(placement, TranslationMatrix(Vector3{static_cast<float>(state.tracking), 0, 0}));
  }

  blurA = ScopedFrameBuffer();
  blurB = ScopedFrameBuffer();
  prepared = ScopedFrameBuffer();
  glDisable(GL_BLEND);
  RenderFinalPass(in_data, state, columnTarget.release());
  return PF_Err_NONE;
}
