/*
 * Draws the Text and Glyphs modes. Cells of the prepared source are copied into an atlas, and each
 * column is then drawn as a quad sampling that atlas, blurred first if asked. The quads land in a
 * target covering the counter, which the final pass brings into the output. DrawText opens the
 * pass and checks the sizes. It builds the atlas once, or once per column when each column is
 * randomized. It then either previews the atlas or lays the columns out. Blending is enabled for
 * the atlas and column draws, and every return after that point disables it.
 */
#include "render/text_pass.h"

#include "render/mode_passes.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/param_index.h"
#include "render/draw_area.h"
#include "render/draw_records.h"
#include "render/final_pass.h"
#include "render/matrix.h"
#include "render/pass_steps.h"
#include "render/show_target.h"
#include "render/size_limit_message.h"
#include "render/thread_gl_state.h"

namespace {

// Takes doubles and casts each one to float for the matrix helpers.
Matrix4 T(double x, double y, double z) {
  return TranslationMatrix(Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

Matrix4 S(double x, double y, double z) {
  return ScaleMatrix(Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

// Products join each new factor on the right, so the rightmost acts first on a vertex.
template <class... M>
Matrix4 Product(const Matrix4& first, const M&... rest) {
  // The fold appends each factor on the right in argument order, so Product(A, B, C) is A * B * C.
  Matrix4 m = first;
  (MultiplyAssignMatrix(m, rest), ...);
  return m;
}

}  // namespace

void RenderAtlasPass(const RenderState& state, const FrameBuffer& source, const FrameBuffer& atlas,
                     std::int32_t column) {
  const ProgramSet& programs = CurrentThreadGLState()->programs;
  const std::int32_t n = state.characterCount;
  const bool glyphs = state.mode == MODE_GLYPHS;
  UniformMap uniforms;
  uniforms["videoTexture"] = MakeUniformTexture2D(source.colorTexture.textureId);
  double s = 0;
  for (const CharacterCell& cell : state.columnStrips[static_cast<std::size_t>(column)]) {
    // Rightmost first: a quad y of [-1, 1] is moved by 1 - n and scaled by 1 / n, giving [-1, -1 +
    // 2 / n], one band at the bottom. It is then raised by 2s. With n = 4 the first band is [-1,
    // -0.5], and a step of 1 / n stacks the bands with no gap.
    uniforms["bufferResizeMat"] = MakeUniformMat4(TransposeMatrix(Product(T(0, 2 * s, 0), S(1, 1.0 / n, 1), T(0, 1 - n, 0))));
    // The text atlas shader reads a tenth of the source in each direction from (offsetX, offsetY);
    // the glyph shader reads the full width and a 1 / n height band from offsetY.
    uniforms["offsetY"] = MakeUniformFloat(static_cast<float>(cell.cellV));
    if (glyphs) {
      uniforms["numGlyphsF"] = MakeUniformFloat(static_cast<float>(n));
    } else {
      uniforms["offsetX"] = MakeUniformFloat(static_cast<float>(cell.cellU));
    }
    RunPass(atlas, programs[glyphs ? PROGRAM_GLYPH_ATLAS : PROGRAM_TEXT_ATLAS], uniforms, false, 0, 0, false);
    s += state.characterStep;
  }
}

namespace {

// The pass with the thread's context current.
PF_Err DrawText(PF_InData* in_data, PF_OutData* out_data, RenderState& state) {
  const ProgramSet& programs = CurrentThreadGLState()->programs;

  const PF_EffectWorld& texture = *state.texture;
  PF_EffectWorld& output = *state.output;
  const std::int32_t n = state.characterCount;
  const double us = state.uniformScale;
  const double tw = texture.width, th = texture.height;
  const double ow = output.width, oh = output.height;
  const bool glyphs = state.mode == MODE_GLYPHS;
  // For example, th = 1000, n = 4 and textHeight = 1.5 give 375 rows for Glyphs and ceil(150) =
  // 150 for Text.
  const auto requiredHeight = static_cast<std::int32_t>(glyphs ? std::ceil(th / n * state.textHeight)
                                                                 : std::ceil(0.1 * th * state.textHeight));
  PassOpening opening = OpenPass(in_data, out_data, state, requiredHeight, true);
  if (opening.end) return *opening.end;
  ScopedFrameBuffer& prepared = opening.prepared;
  UniformMap& uniforms = opening.uniforms;

  // A Text atlas is one cell wide and n cells tall. For example, a 1000 x 800 texture with n = 5
  // gives 100 x 400.
  const std::int64_t atlasW = glyphs ? texture.width : static_cast<std::int64_t>(0.1 * tw);
  const std::int64_t atlasH = glyphs ? texture.height : static_cast<std::int64_t>(std::ceil(0.1 * th * n));
  state.requiredTextureHeight = requiredHeight;
  // Both checks return no error after the message is set, so the frame stays cleared.
  if (ExceedsSizeLimit(out_data, atlasW, atlasH, opening.limit)) return PF_Err_NONE;
  // Every target from here on but the atlas has the output's size, as in the Numbers pass.
  if (ExceedsSizeLimit(out_data, output.width, output.height, opening.limit)) return PF_Err_NONE;
  const double aw = static_cast<double>(atlasW), ah = static_cast<double>(atlasH);

  ScopedFrameBuffer atlas(CreateFrameBuffer(static_cast<std::int32_t>(atlasW), static_cast<std::int32_t>(atlasH),
                                            state.repeatEdge, 1, GL_RGBA32F));
  // A target that could not be made would show as black in the frame; it stays cleared instead.
  if (!FrameBuffersMade({prepared.get(), atlas.get()})) return kTargetNotMade;
  glEnable(GL_BLEND);
  // Premultiplied "over": each drawn texel is added onto what lies beneath, scaled by one minus
  // its alpha.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  RenderAtlasPass(state, prepared.get(), atlas.get(), 0);

  if (state.previewTexture) {
    const ScopedFrameBuffer preview(CreateFrameBufferForWorld(output, false, 1, GL_RGBA32F));
    if (!FrameBuffersMade({preview.get()})) {
      glDisable(GL_BLEND);
      return kTargetNotMade;
    }
    const double r = ah / oh;
    // Rightmost first: the vertex is shifted by the preview offset, its bottom is put at 0, it is
    // scaled to the atlas's pixel size, and it is moved down to the bottom edge. For example, ah =
    // 400 and oh = 1000 give r = 0.4 and y from -1 to -0.2, the bottom 400 rows. The quad is
    // centred horizontally.
    uniforms["bufferResizeMat"] = MakeUniformMat4(TransposeMatrix(
        Product(T(0, -state.debugBottom / r, 0), T(0, -1, 0), S(aw / ow, r, 1), T(0, 1, 0), T(0, -state.previewOffset / r, 0))));
    uniforms["videoTexture"] = MakeUniformTexture2D(atlas->colorTexture.textureId);
    RunPass(preview.get(), programs[PROGRAM_ATLAS_PREVIEW], uniforms, false, 0, 0, false);
    const PF_Err err = ShowTargetInOutput(in_data, preview.get(), state);
    // Blending is switched off before the error is returned, whatever its value.
    glDisable(GL_BLEND);
    return err;
  }

  // Every column is the same quad, placed along the pen walk of the column loop.
  Matrix4 placement = Product(T(2 * state.positionX / ow - 1, 2 * state.positionY / oh - 1, 0), S(aw / ow * us, ah / oh * us, 0));
  const float quadHalfHeight = static_cast<float>(state.textHeight / n);
  std::vector<Matrix4> placements;
  PixelRect counter;
  for (std::int32_t k = 0; k < state.columnCount; ++k) {
    placements.push_back(placement);
    // QuadPixels gets the same 1 and quadHalfHeight that RunPass gets below, so the counter
    // rectangle is worked out from the same quad extents each column is drawn with.
    counter = UniteRect(counter, QuadPixels(placement, 1.0f, quadHalfHeight, output.width, output.height));
    MultiplyAssignMatrix(placement, T(2, 0, 0));
    // Both steps are in the quad's own units, where it is 2 wide. Moving by 2 places the next
    // column one quad width on, and a tracking of 0.1 adds a twentieth of a width.
    MultiplyAssignMatrix(placement, T(state.tracking, 0, 0));
  }
  ScopedFrameBuffer columnTarget(CreateColumnTarget(state, counter));
  ScopedFrameBuffer blurA, blurB;
  // The two blur targets have the atlas's size and exist only when blurring can happen.
  if (state.blurSamples > 1) {
    blurA = ScopedFrameBuffer(CreateFrameBuffer(static_cast<std::int32_t>(atlasW), static_cast<std::int32_t>(atlasH),
                                                state.repeatEdge, 1, GL_RGBA32F));
    blurB = ScopedFrameBuffer(CreateFrameBuffer(static_cast<std::int32_t>(atlasW), static_cast<std::int32_t>(atlasH),
                                                state.repeatEdge, 1, GL_RGBA32F));
  }

  if (!FrameBuffersMade({columnTarget.get()}) ||
      (state.blurSamples > 1 && !FrameBuffersMade({blurA.get(), blurB.get()}))) {
    glDisable(GL_BLEND);
    return kTargetNotMade;
  }

  state.widthRatio = tw / ow;
  state.columns.clear();
  for (std::int32_t i = 0; i < state.columnCount; ++i) {
    const ColumnValue& v = state.columnValues[static_cast<std::size_t>(i)];
    Column c{};
    c.width = state.widthRatio;
    c.kind = COLUMN_CHARACTER;
    // The shader uses only the fractional part. For example, start 2, delta 3 and progress 0.5
    // give 3.5, which rolls by 0.5.
    c.rollOffset = v.start + v.delta * v.progress;
    c.uStart = 0;
    c.uEnd = 1.0;
    c.uvScaleY = 0;
    c.blur = std::fabs(v.blur);
    state.columns.push_back(c);
  }

  for (std::int32_t k = 0; k < state.columnCount; ++k) {
    Column& column = state.columns[static_cast<std::size_t>(k)];
    if (state.randomizeEachColumn) {
      // The atlas is cleared and blending switched on again, as RenderAtlasPass requires, before
      // this column's strip is drawn in.
      ClearFrameBuffer(atlas.get());
      glEnable(GL_BLEND);
      RenderAtlasPass(state, prepared.get(), atlas.get(), k);
    }
    const Matrix4& quad = placements[static_cast<std::size_t>(k)];
    if (state.blurSamples > 1) {
      // The column shader reads u = s and v = t * aspect * uvScaleY + (uvScaleY - 1) * (-0.5 / numCharsF)
      // + fract(uvOffsetY) for quad coordinates s, t, aspect being the atlas's width over its height.
      const double aspect = static_cast<double>(static_cast<float>(atlasW)) / static_cast<float>(atlasH);
      const double scaleY = static_cast<float>(state.textHeight);
      const double chars = static_cast<float>(n);
      const TextureWindow read = QuadTextureWindow(
          1, 0, aspect * scaleY, (scaleY - 1) * (-0.5 / chars) + ShaderFract(static_cast<float>(column.rollOffset)),
          quad[0] * 1.0 * ow, quad[5] * quadHalfHeight * oh);
      BlurColumn(state, column, th, atlas.get(), blurA.get(), blurB.get(), read, programs, uniforms);
    } else {
      // Without blur the column samples the atlas directly.
      uniforms["videoTexture"] = MakeUniformTexture2D(atlas->colorTexture.textureId);
    }
    uniforms["uvOffsetY"] = MakeUniformFloat(static_cast<float>(column.rollOffset));
    uniforms["xOffsetStartF"] = MakeUniformFloat(static_cast<float>(column.uStart));
    uniforms["xOffsetEndF"] = MakeUniformFloat(static_cast<float>(column.uEnd));
    uniforms["uvScaleX"] = MakeUniformFloat(static_cast<float>(column.width));
    uniforms["uvScaleY"] = MakeUniformFloat(static_cast<float>(state.textHeight));
    uniforms["numCharsF"] = MakeUniformFloat(static_cast<float>(n));
    uniforms["debug_left"] = MakeUniformFloat(static_cast<float>(state.debugLeftPercent));
    uniforms["bufferResizeMat"] = MakeUniformMat4(TransposeMatrix(quad));
    RunPass(columnTarget.get(), programs[PROGRAM_TEXT_COLUMN], uniforms, true, 1.0f, quadHalfHeight, false);
  }

  // The targets no longer needed are freed before the final pass.
  blurA = ScopedFrameBuffer();
  blurB = ScopedFrameBuffer();
  atlas = ScopedFrameBuffer();
  prepared = ScopedFrameBuffer();
  glDisable(GL_BLEND);
  // The column target is handed over to RenderFinalPass, which reads back only the counter
  // rectangle.
  return RenderFinalPass(in_data, state, columnTarget.release(), counter);
}

}  // namespace

PassResult RenderTextPass(PF_InData* in_data, PF_OutData* out_data, RenderState& state) {
  // RunWithThreadGL calls DrawText with the thread's context current.
  return RunWithThreadGL(in_data, out_data, state, DrawText);
}
