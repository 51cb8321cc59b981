/*
 * Draws the Numbers mode's counter. DrawNumbers opens the pass through OpenPass, lays out the
 * column quads with PlaceColumns and makes one column target over their united pixel area. Each
 * column is blended into that target; a digit is first blurred through blurA and blurB when
 * blurSamples exceeds 1. The other targets are then released, and RenderFinalPass receives the
 * column target and the counter rectangle. RenderNumbersPass has RunWithThreadGL call DrawNumbers
 * only once the thread's GL is ready.
 */
#include "render/mode_passes.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/param_index.h"
#include "render/draw_area.h"
#include "render/draw_records.h"
#include "render/final_pass.h"
#include "render/gl_targets.h"
#include "render/matrix.h"
#include "render/pass_steps.h"
#include "render/size_limit_message.h"
#include "render/thread_gl_state.h"

namespace {

Vector3 Vec(double x, double y, double z) {
  return Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Where one column's quad is drawn: its placement and half size.
struct ColumnQuad {
  Matrix4 placement;
  // The quad's half size in its own units; QuadPixels and RunPass take both.
  float halfWidth = 0, halfHeight = 0;
};

// The pen walk of the column loop, done ahead so that the area the counter covers is known
// before its target is made. A narrow column is drawn with its left edge on the pen, then the
// pen comes back.
std::vector<ColumnQuad> PlaceColumns(const RenderState& state, double wt, double ht, double wo, double ho) {
  // The first column's placement maps positionX and positionY from output pixels to clip space, so
  // wo 1000 and positionX 250 give -0.5. One quad unit is wt/wo*0.5*us clip units across, so a
  // quad of half width 1 covers wt*us/2 pixels: 100 for wt 200 and us 1.
  const double us = state.uniformScale;
  Matrix4 placement = MultiplyMatrix(TranslationMatrix(Vec(2 / wo * state.positionX - 1, 2 / ho * state.positionY - 1, 0)),
                                     ScaleMatrix(Vec(wt / wo * 0.5 * us, ht / ho * us, 0)));
  const float separator = static_cast<float>(state.separatorWidth);
  std::vector<ColumnQuad> quads;
  for (std::int32_t i = 0; i < state.columnCount; ++i) {
    const Column& column = state.columns[static_cast<std::size_t>(i)];
    float advance = 2.0f;
    if (column.kind == COLUMN_DECIMAL_POINT || column.kind == COLUMN_SEPARATOR) {
      // A digit spans -1..1 around the pen. Shifting by -(1 - separator) puts the narrow quad's
      // left edge at -1. With separator 0.25 the quad spans -1..-0.5 and the pen then advances 0.5
      // instead of 2.
      MultiplyAssignMatrix(placement, TranslationMatrix(Vector3{-(1 - separator), 0, 0}));
      quads.push_back({placement, separator, 0.1f});
      MultiplyAssignMatrix(placement, TranslationMatrix(Vector3{1 - separator, 0, 0}));
      advance = 2 * separator;
    } else {
      quads.push_back({placement, 1.0f, static_cast<float>(column.uvScaleY)});
    }
    // Both translations are multiplied on the right, so the advance and tracking are in quad units
    // and scale with the texture size and uniformScale.
    MultiplyAssignMatrix(placement, TranslationMatrix(Vector3{advance, 0, 0}));
    MultiplyAssignMatrix(placement, TranslationMatrix(Vector3{static_cast<float>(state.tracking), 0, 0}));
  }
  return quads;
}

}  // namespace

namespace {

// The pass with the thread's context current.
PF_Err DrawNumbers(PF_InData* in_data, PF_OutData* out_data, RenderState& state) {
  const ProgramSet& programs = CurrentThreadGLState()->programs;
  const PF_EffectWorld& texture = *state.texture;
  PF_EffectWorld& output = *state.output;
  // For example, texture height 1000 and textHeight 1.5 give 150. OpenPass writes the value again
  // when the texture is over the limit.
  state.requiredTextureHeight = static_cast<std::int32_t>(std::ceil(texture.height * 0.1 * state.textHeight));
  PassOpening opening = OpenPass(in_data, out_data, state, state.requiredTextureHeight, false);
  // end is set when the texture is over the size limit, and by the preprocessed view, which is
  // already shown.
  if (opening.end) return *opening.end;
  ScopedFrameBuffer& prepared = opening.prepared;
  UniformMap& uniforms = opening.uniforms;

  // An output over the context's limit ends the frame without an error and with nothing drawn.
  if (ExceedsSizeLimit(out_data, output.width, output.height, opening.limit)) return PF_Err_NONE;

  const double wt = texture.width, ht = texture.height;
  const double wo = output.width, ho = output.height;
  const std::vector<ColumnQuad> quads = PlaceColumns(state, wt, ht, wo, ho);
  // The union of every quad's output pixels is the area the column target and the final pass
  // cover.
  PixelRect counter;
  for (const ColumnQuad& q : quads)
    counter = UniteRect(counter, QuadPixels(q.placement, q.halfWidth, q.halfHeight, output.width, output.height));

  ScopedFrameBuffer columnTarget(CreateColumnTarget(state, counter));

  ScopedFrameBuffer blurA, blurB;
  // The blur targets are single-sample, have the texture's size and are made only when a column
  // may be blurred.
  if (state.blurSamples > 1) {
    blurA = ScopedFrameBuffer(CreateFrameBufferForWorld(texture, state.repeatEdge, 1, GL_RGBA32F));
    blurB = ScopedFrameBuffer(CreateFrameBufferForWorld(texture, state.repeatEdge, 1, GL_RGBA32F));
  }
  // A target that could not be made would show as black in the frame; it stays cleared instead.
  if (!FrameBuffersMade({prepared.get(), columnTarget.get()}) ||
      (state.blurSamples > 1 && !FrameBuffersMade({blurA.get(), blurB.get()})))
    return kTargetNotMade;

  // Premultiplied "over": each column quad is composited onto what earlier columns drew.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (std::int32_t i = 0; i < state.columnCount; ++i) {
    Column& column = state.columns[static_cast<std::size_t>(i)];
    const ColumnQuad& quad = quads[static_cast<std::size_t>(i)];

    if (state.blurSamples > 1 && column.kind == COLUMN_DIGIT) {
      // The column shader reads u = s * widthF / 2 + xOffsetStartF and
      // v = t * uvScaleY - uvScaleY / 2 + 0.05 + fract(uvOffsetY) for quad coordinates s, t.
      const double widthF = static_cast<float>(column.width), uStart = static_cast<float>(column.uStart);
      const double scaleY = static_cast<float>(column.uvScaleY);
      // The last two arguments are the quad's width and height in output pixels: the clip-space
      // half size times the output size.
      const TextureWindow read = QuadTextureWindow(
          widthF * 0.5, uStart, scaleY, -scaleY * 0.5 + 0.05 + ShaderFract(static_cast<float>(column.rollOffset)),
          quad.placement[0] * quad.halfWidth * wo, quad.placement[5] * quad.halfHeight * ho);
      BlurColumn(state, column, ht, prepared.get(), blurA.get(), blurB.get(), read, programs, uniforms);
    } else {
      // Separators, decimal points and unblurred digits sample the prepared texture directly.
      uniforms["videoTexture"] = MakeUniformTexture2D(prepared->colorTexture.textureId);
    }

    uniforms["uvOffsetY"] = MakeUniformFloat(static_cast<float>(column.rollOffset));
    uniforms["xOffsetStartF"] = MakeUniformFloat(static_cast<float>(column.uStart));
    uniforms["debug_left"] = MakeUniformFloat(static_cast<float>(state.debugLeftPercent));
    uniforms["uvScaleY"] = MakeUniformFloat(static_cast<float>(column.uvScaleY));
    uniforms["widthF"] = MakeUniformFloat(static_cast<float>(column.width));
    uniforms["bufferResizeMat"] = MakeUniformMat4(TransposeMatrix(quad.placement));
    // Blending stays on here; BlurColumn turned it off only while it drew.
    RunPass(columnTarget.get(), programs[PROGRAM_NUMBER_COLUMN], uniforms, true, quad.halfWidth, quad.halfHeight,
            false);
  }

  // Releasing the blur and prepared targets before the final pass leaves only the column target
  // held while it runs.
  blurA = ScopedFrameBuffer();
  blurB = ScopedFrameBuffer();
  prepared = ScopedFrameBuffer();
  glDisable(GL_BLEND);
  // release hands the column target to RenderFinalPass, so the scoped owner destroys nothing
  // afterwards.
  return RenderFinalPass(in_data, state, columnTarget.release(), counter);
}

}  // namespace

PassResult RenderNumbersPass(PF_InData* in_data, PF_OutData* out_data, RenderState& state) {
  return RunWithThreadGL(in_data, out_data, state, DrawNumbers);
}
