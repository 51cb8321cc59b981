// Each of the ten programs drawn on llvmpipe and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "gl_fixture.h"
#include "render/matrix.h"

namespace {

using GLPrograms = GLTest;

UniformValue Placement(const Matrix4& m) { return MakeUniformMat4(TransposeMatrix(m)); }

TEST_F(GLPrograms, AllTenBuildInACoreContextInTheirBuildOrder) {
  for (int slot = 0; slot < PROGRAM_COUNT; ++slot) EXPECT_NE(programs.names[slot], 0u) << "slot " << slot;
  // A fresh context hands out rising names, so they show the order the programs were built in.
  const ProgramSlot order[] = {PROGRAM_PREPARE,    PROGRAM_TEXT_COLUMN,   PROGRAM_NUMBER_COLUMN,
                               PROGRAM_OUTPUT_COPY, PROGRAM_ATLAS_PREVIEW, PROGRAM_BLUR,
                               PROGRAM_PERSPECTIVE_MAP, PROGRAM_PERSPECTIVE, PROGRAM_TEXT_ATLAS,
                               PROGRAM_GLYPH_ATLAS};
  for (int i = 1; i < PROGRAM_COUNT; ++i)
    EXPECT_LT(programs[order[i - 1]], programs[order[i]]) << "slot " << order[i] << " built too early";
}

TEST_F(GLPrograms, PrepareReordersPremultipliesAndLaysOverTheBackground) {
  struct Case {
    const char* what;
    float argb[4];  // as uploaded: alpha, red, green, blue
    float bgOpacity;
    float bg[3];
    float rgba[4];  // expected
  };
  const Case cases[] = {
      {"opaque pixel, no background", {1, 0.2f, 0.4f, 0.6f}, 0, {1, 1, 1}, {0.2f, 0.4f, 0.6f, 1}},
      {"half alpha is premultiplied", {0.5f, 1, 0.5f, 0}, 0, {0, 0, 0}, {0.5f, 0.25f, 0, 0.5f}},
      {"transparent over half red", {0, 0, 0, 0}, 0.5f, {1, 0, 0}, {0.5f, 0, 0, 0.5f}},
      // Float worlds may carry values above 1; the background never pushes a channel past 1.
      {"bright float pixel over white", {0.5f, 3, 0.2f, 0}, 0.5f, {1, 1, 1}, {1, 0.35f, 0.25f, 0.75f}},
      {"background colour above 1", {0, 0, 0, 0}, 1, {2, 0.5f, 0}, {1, 0.5f, 0, 1}},
  };
  for (const Case& c : cases) {
    const FrameBuffer& input = Texture(1, 1, {c.argb[0], c.argb[1], c.argb[2], c.argb[3]});
    UniformMap u;
    u["videoTexture"] = MakeUniformTexture2D(input.colorTexture.textureId);
    u["bgOpacityF"] = MakeUniformFloat(c.bgOpacity);
    u["bgColorF"] = MakeUniformVec3(c.bg[0], c.bg[1], c.bg[2]);
    const std::vector<float> out = Draw(PROGRAM_PREPARE, u, 1, 1);
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(out[ch], c.rgba[ch], 1e-6) << c.what << ", channel " << ch;
  }
}

TEST_F(GLPrograms, OutputCopyRestoresTheUploadedOrderOfAnEightBitWorld) {
  HostImage source(7, 5, 8, 12);
  source.FillPattern();
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) source.BytePixel(x, y)[0] = 255;  // opaque: premultiplying keeps values
  const FrameBuffer& uploaded = Target(7, 5);
  UploadWorldTexture(uploaded.colorTexture.textureId, 8, source.world);

  UniformMap u;
  u["videoTexture"] = MakeUniformTexture2D(uploaded.colorTexture.textureId);
  u["bgOpacityF"] = MakeUniformFloat(0);
  u["bgColorF"] = MakeUniformVec3(0, 0, 0);
  const FrameBuffer& prepared = Target(7, 5);
  RunPass(prepared, programs[PROGRAM_PREPARE], u, false, 0, 0, false);
  u["videoTexture"] = MakeUniformTexture2D(prepared.colorTexture.textureId);
  const FrameBuffer& copied = Target(7, 5);
  RunPass(copied, programs[PROGRAM_OUTPUT_COPY], u, false, 0, 0, false);

  HostImage result(7, 5, 8, 12);
  ReadBackFrameBuffer(copied, 8, &result.world, 0, 0, GL_COLOR_ATTACHMENT0);
  ExpectNoGLError("prepare, copy and read-back");
  EXPECT_TRUE(result.SamePixels(source));
}

TEST_F(GLPrograms, AtlasPreviewPlacesTheQuadByTheTransposedMatrix) {
  const FrameBuffer& input = Texture(1, 1, {0.1f, 0.2f, 0.3f, 1.0f});
  UniformMap u;
  u["videoTexture"] = MakeUniformTexture2D(input.colorTexture.textureId);
  // Half size, moved one unit right: x from 0.5 to 1.5 and y from -0.5 to 0.5 in clip space.
  u["bufferResizeMat"] = Placement(MultiplyMatrix(TranslationMatrix({1, 0, 0}), ScaleMatrix({0.5f, 0.5f, 1})));
  const std::vector<float> out = Draw(PROGRAM_ATLAS_PREVIEW, u, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool covered = x >= 6 && y >= 2 && y <= 5;
      // Channels come out alpha first: (a, r, g, b) of the sample.
      EXPECT_FLOAT_EQ(out[At(8, x, y, 0)], covered ? 1.0f : 0.0f) << x << "," << y;
      EXPECT_FLOAT_EQ(out[At(8, x, y, 1)], covered ? 0.1f : 0.0f) << x << "," << y;
    }
}

// A texture whose every texel has its own value in red: 100 * column + row.
std::vector<float> Numbered(int w, int h) {
  std::vector<float> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgba.insert(rgba.end(), {100.0f * x + y, 0, 0, 1});
  return rgba;
}

TEST_F(GLPrograms, NumberColumnReadsTheLeftHalfAndRepeatsEveryWholeOffset) {
  const FrameBuffer& digits = Texture(4, 4, Numbered(4, 4), true);
  UniformMap u;
  u["videoTexture"] = MakeUniformTexture2D(digits.colorTexture.textureId);
  u["uvScaleY"] = MakeUniformFloat(1);
  u["xOffsetStartF"] = MakeUniformFloat(0);
  u["widthF"] = MakeUniformFloat(1);
  u["bufferResizeMat"] = Placement(IdentityMatrix());
  // With the roll at 0.45, v is the output row itself: the output is the left half of the texture.
  u["uvOffsetY"] = MakeUniformFloat(0.45f);
  const std::vector<float> left = Draw(PROGRAM_NUMBER_COLUMN, u, 2, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_FLOAT_EQ(left[At(2, x, y)], 100.0f * x + y) << x << "," << y;

  u["uvOffsetY"] = MakeUniformFloat(0.3f);
  const std::vector<float> base = Draw(PROGRAM_NUMBER_COLUMN, u, 2, 16);
  for (float offset : {2.3f, -0.7f, 5.3f}) {
    u["uvOffsetY"] = MakeUniformFloat(offset);
    const std::vector<float> shifted = Draw(PROGRAM_NUMBER_COLUMN, u, 2, 16);
    for (size_t i = 0; i < base.size(); ++i) ASSERT_NEAR(shifted[i], base[i], 1e-3) << "offset " << offset;
  }
}

TEST_F(GLPrograms, TextColumnRollsTheStripByTheOffset) {
  const FrameBuffer& strip = Texture(4, 4, Numbered(4, 4), true);
  UniformMap u;
  u["videoTexture"] = MakeUniformTexture2D(strip.colorTexture.textureId);
  u["uvScaleY"] = MakeUniformFloat(1);
  u["numCharsF"] = MakeUniformFloat(4);
  u["bufferResizeMat"] = Placement(IdentityMatrix());
  u["uvOffsetY"] = MakeUniformFloat(1.25f);  // one row of four down, the strip wrapping round
  const std::vector<float> out = Draw(PROGRAM_TEXT_COLUMN, u, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_FLOAT_EQ(out[At(4, x, y)], 100.0f * x + (y + 1) % 4) << x << "," << y;
}

TEST_F(GLPrograms, BlurCopiesWithNoStepsAndAveragesThreeRowsWithOne) {
  std::vector<float> rows;
  const float values[8] = {0, 8, 1, 5, 9, 2, 6, 3};
  for (float v : values) rows.insert(rows.end(), {v, v / 10, 0, 1});
  const FrameBuffer& input = Texture(1, 8, rows);
  UniformMap u;
  u["videoTexture"] = MakeUniformTexture2D(input.colorTexture.textureId);
  u["stride"] = MakeUniformFloat(1.0f / 8);
  for (int steps : {0, -3}) {
    u["steps"] = MakeUniformInt(steps);
    const std::vector<float> copy = Draw(PROGRAM_BLUR, u, 1, 8);
    for (int y = 0; y < 8; ++y) EXPECT_FLOAT_EQ(copy[At(1, 0, y)], values[y]) << "steps " << steps << ", row " << y;
  }
  u["steps"] = MakeUniformInt(1);
  const std::vector<float> mean = Draw(PROGRAM_BLUR, u, 1, 8);
  for (int y = 1; y < 7; ++y) {
    const float expected = (values[y - 1] + values[y] + values[y + 1]) / 3;
    EXPECT_NEAR(mean[At(1, 0, y, 0)], expected, 1e-5) << "row " << y;
    EXPECT_NEAR(mean[At(1, 0, y, 1)], expected / 10, 1e-5) << "row " << y;
    EXPECT_NEAR(mean[At(1, 0, y, 3)], 1.0f, 1e-6) << "row " << y;
  }
}

TEST_F(GLPrograms, PerspectiveMapIsATentAboutTheCentreLine) {
  UniformMap u;
  u["ycoord"] = MakeUniformFloat(1);  // centre line at v = 0.5
  u["heightRelF"] = MakeUniformFloat(0.5f);
  u["height"] = MakeUniformFloat(0.5f);  // h = 0.25
  const int rows = 32;
  const std::vector<float> out = Draw(PROGRAM_PERSPECTIVE_MAP, u, 1, rows);
  for (int y = 0; y < rows; ++y) {
    const float v = (y + 0.5f) / rows;
    const float g = std::max(0.0f, 1.0f - std::fabs(v - 0.5f) / 0.25f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[At(1, 0, y, c)], g, 1e-5) << "row " << y;
    EXPECT_FLOAT_EQ(out[At(1, 0, y, 3)], 1.0f);
  }
  EXPECT_NEAR(out[At(1, 0, 15)], 1.0f - (0.5f / rows) / 0.25f, 1e-5);  // next to the centre line
  EXPECT_FLOAT_EQ(out[At(1, 0, 3)], 0.0f);                             // beyond h

  u["heightRelF"] = MakeUniformFloat(0);  // a tent of no height
  const std::vector<float> flat = Draw(PROGRAM_PERSPECTIVE_MAP, u, 1, 8);
  for (int y = 0; y < 8; ++y) EXPECT_FLOAT_EQ(flat[At(1, 0, y)], 0.0f) << "row " << y;
}

class PerspectiveProgram : public GLTest {
 protected:
  // Red grows linearly down the image, so a linear read anywhere is easy to predict.
  std::vector<float> DrawPerspective(float persp, float featherRad, int preview, float mapValue) {
    std::vector<float> image, map;
    for (int y = 0; y < 8; ++y) {
      image.insert(image.end(), {y / 8.0f, 1, 1, 1});
      map.insert(map.end(), {mapValue, mapValue, mapValue, 1});
    }
    UniformMap u;
    u["videoTexture"] = MakeUniformTexture2D(Texture(1, 8, image).colorTexture.textureId);
    u["map"] = MakeUniformTexture2D(Texture(1, 8, map).colorTexture.textureId);
    u["perspF"] = MakeUniformFloat(persp);
    u["ycoord"] = MakeUniformFloat(1);
    u["geoToOutputHeightRatioF"] = MakeUniformFloat(1);
    u["scale"] = MakeUniformFloat(1);
    u["previewFeatherL"] = MakeUniformInt(preview);
    u["featherRadF"] = MakeUniformFloat(featherRad);
    return Draw(PROGRAM_PERSPECTIVE, u, 1, 8);
  }
};

TEST_F(PerspectiveProgram, WithNothingOnIsACopy) {
  const std::vector<float> out = DrawPerspective(0, 0, 0, 0.5f);
  for (int y = 0; y < 8; ++y) EXPECT_FLOAT_EQ(out[At(1, 0, y)], y / 8.0f) << "row " << y;
}

TEST_F(PerspectiveProgram, ScalesAboutTheCentreLineByTheMap) {
  // k = 1 + (map - 1) x persp: row v reads v' = 0.5 + (v - 0.5) / k. A negative k (perspective
  // above 100 % where the map is low) reads the mirrored side of the centre line.
  struct Case {
    float persp, map, k;
  };
  for (const Case& c : {Case{1, 0.5f, 0.5f}, Case{1.5f, 0, -0.5f}}) {
    const std::vector<float> out = DrawPerspective(c.persp, 0, 0, c.map);
    for (int y = 2; y <= 5; ++y) {
      const float v = (y + 0.5f) / 8, read = 0.5f + (v - 0.5f) / c.k;
      EXPECT_NEAR(out[At(1, 0, y)], read - 1.0f / 16, 1e-5) << "k " << c.k << " row " << y;
      EXPECT_FLOAT_EQ(out[At(1, 0, y, 3)], 1.0f) << "k " << c.k << " row " << y;
    }
  }
  // A map of 0 at full strength squeezes the image to nothing.
  const std::vector<float> gone = DrawPerspective(1, 0, 0, 0.0f);
  for (int y = 0; y < 8; ++y) EXPECT_FLOAT_EQ(gone[At(1, 0, y, 3)], 0.0f) << "row " << y;
}

TEST_F(PerspectiveProgram, FeatherFadesOverTheBandAndPreviewShowsIt) {
  // half 0.5, inner 0.25: full within 0.25 of the centre, none from 0.5, linear between.
  auto factor = [](int y, float rad) {
    const float d = std::fabs((y + 0.5f) / 8 - 0.5f) - (1 - rad) * 0.5f;
    if (rad == 0) return d > 0 ? 0.0f : 1.0f;
    return 1.0f - std::min(std::max(d / (0.5f * rad), 0.0f), 1.0f);
  };
  const std::vector<float> faded = DrawPerspective(0, 0.5f, 0, 0.5f);
  const std::vector<float> preview = DrawPerspective(0, 0.5f, 1, 0.5f);
  const std::vector<float> hard = DrawPerspective(0, 0, 1, 0.5f);
  for (int y = 0; y < 8; ++y) {
    EXPECT_NEAR(faded[At(1, 0, y, 3)], factor(y, 0.5f), 1e-5) << "row " << y;
    EXPECT_NEAR(faded[At(1, 0, y, 0)], y / 8.0f * factor(y, 0.5f), 1e-5) << "row " << y;
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(preview[At(1, 0, y, c)], factor(y, 0.5f), 1e-5) << "row " << y;
    EXPECT_FLOAT_EQ(hard[At(1, 0, y, 1)], factor(y, 0)) << "row " << y;  // 1 in the band, 0 outside
  }
}

TEST_F(GLPrograms, TextAtlasReadsOnlyItsCell) {
  const FrameBuffer& atlas = Texture(20, 20, Numbered(20, 20));
  UniformMap u;
  u["videoTexture"] = MakeUniformTexture2D(atlas.colorTexture.textureId);
  u["offsetX"] = MakeUniformFloat(0.3f);
  u["offsetY"] = MakeUniformFloat(0.5f);
  u["bufferResizeMat"] = Placement(IdentityMatrix());
  // u from 0.3 to 0.4 and v from 0.5 to 0.6: texel columns 6 and 7, rows 10 and 11.
  const std::vector<float> out = Draw(PROGRAM_TEXT_ATLAS, u, 2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_NEAR(out[At(2, x, y)], 100.0f * (6 + x) + (10 + y), 1e-3) << x << "," << y;
}

TEST_F(GLPrograms, GlyphAtlasReadsOneCellOfTheColumn) {
  const FrameBuffer& atlas = Texture(2, 8, Numbered(2, 8));
  UniformMap u;
  u["videoTexture"] = MakeUniformTexture2D(atlas.colorTexture.textureId);
  u["offsetY"] = MakeUniformFloat(0.5f);
  u["numGlyphsF"] = MakeUniformFloat(4);  // cells two texels high; the third starts at 0.5
  u["bufferResizeMat"] = Placement(IdentityMatrix());
  const std::vector<float> out = Draw(PROGRAM_GLYPH_ATLAS, u, 2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_NEAR(out[At(2, x, y)], 100.0f * x + (4 + y), 1e-3) << x << "," << y;
}

}  // namespace
