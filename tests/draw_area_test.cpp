// The texels a limited draw must cover: every texel that a bilinear read inside the window touches,
// with the target's vertical wrap or edge clamp, found here by walking the window's sample
// positions; and the pixels a placed quad can touch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/draw_area.h"

namespace {

bool Covered(const std::vector<PixelRect>& rects, int x, int y) {
  for (const PixelRect& r : rects)
    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
  return false;
}

// Texel index along one axis for a bilinear tap at coordinate c: GL_REPEAT wraps, clamp-to-edge clamps.
int Texel(double c, int size, bool repeat, int offset) {
  const int i = static_cast<int>(std::floor(c * size - 0.5)) + offset;
  if (repeat) return ((i % size) + size) % size;
  return std::min(std::max(i, 0), size - 1);
}

long Area(const std::vector<PixelRect>& rects) {
  long a = 0;
  for (const PixelRect& r : rects) a += static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0);
  return a;
}

TEST(DrawArea, TexelsReadCoverEveryBilinearTapAndNoMoreThanABand) {
  struct Case {
    const char* name;
    TextureWindow window;
    bool repeat;
    double extraRows;
  } cases[] = {
      {"inside", {0.0, 0.5, 0.40, 0.52}, true, 0},
      {"wraps past the bottom", {0.5, 1.0, 0.93, 1.06}, true, 0},
      {"wraps past the top", {0.0, 0.5, -0.07, 0.05}, true, 0},
      {"wholly past the bottom, wrapped", {0.0, 1.0, 1.31, 1.42}, true, 0},
      {"clamped past the bottom", {0.0, 0.5, 0.95, 1.08}, false, 0},
      {"wholly past the top, clamped", {0.0, 0.5, -0.4, -0.3}, false, 0},
      {"reach of a second pass, wrapping", {0.0, 0.5, 0.02, 0.12}, true, 9.5},
      {"reach of a second pass, clamped", {0.0, 0.5, 0.02, 0.12}, false, 9.5},
      {"past the right edge", {0.9, 1.3, 0.4, 0.5}, true, 0},
  };
  constexpr int kWidth = 60, kHeight = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PixelRect> rects = TexelsRead(c.window, kWidth, kHeight, c.repeat, c.extraRows);
    for (const PixelRect& r : rects) {
      EXPECT_GE(r.x0, 0);
      EXPECT_GE(r.y0, 0);
      EXPECT_LE(r.x1, kWidth);
      EXPECT_LE(r.y1, kHeight);
    }
    // Taps anywhere in the window, and extraRows rows above and below them.
    const int steps = 400;
    for (int i = 0; i <= steps; ++i)
      for (int j = 0; j <= steps; j += 8) {
        const double v = c.window.v0 + (c.window.v1 - c.window.v0) * i / steps;
        const double u = c.window.u0 + (c.window.u1 - c.window.u0) * j / steps;
        for (const double reach : {-c.extraRows, 0.0, c.extraRows})
          for (const int dy : {0, 1})
            for (const int dx : {0, 1}) {
              const int x = Texel(u, kWidth, false, dx), y = Texel(v + reach / kHeight, kHeight, c.repeat, dy);
              ASSERT_TRUE(Covered(rects, x, y)) << "texel " << x << ", " << y << " read at v " << v;
            }
      }
    EXPECT_LT(Area(rects), kWidth * kHeight) << "a narrow window should not need the whole target";
  }
}

TEST(DrawArea, TexelsReadFallBackToTheWholeTarget) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    TextureWindow window;
    double extraRows;
  } cases[] = {
      {"window taller than the target", {0, 1, 0.1, 1.3}, 0},
      {"reach taller than the target", {0, 1, 0.4, 0.5}, 150},
      {"not a number", {0, 1, nan, 0.5}, 0},
      {"infinite quad scale", {0, 1, -inf, inf}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PixelRect> rects = TexelsRead(c.window, 60, 200, true, c.extraRows);
    for (int y = 0; y < 200; ++y) ASSERT_TRUE(Covered(rects, 30, y)) << "row " << y;
  }
}

TEST(DrawArea, QuadPixelsHoldTheQuadsCornersInTargetPixels) {
  // A quad of half size 0.25 x 0.1 at the centre of a 400 x 300 target covers x 150..250, y 135..165.
  const Matrix4 centre = IdentityMatrix();
  const PixelRect r = QuadPixels(centre, 0.25f, 0.1f, 400, 300);
  EXPECT_LE(r.x0, 150);
  EXPECT_GE(r.x1, 250);
  EXPECT_LE(r.y0, 135);
  EXPECT_GE(r.y1, 165);
  EXPECT_LT(r.x1 - r.x0, 110);
  EXPECT_LT(r.y1 - r.y0, 40);

  // Moved half the target left, the quad is cut at the target's left edge.
  const PixelRect cut = QuadPixels(TranslationMatrix(Vector3{-1, 0, 0}), 0.25f, 0.1f, 400, 300);
  EXPECT_EQ(cut.x0, 0);
  EXPECT_GE(cut.x1, 50);
  EXPECT_LT(cut.x1, 60);

  // Entirely outside: nothing.
  EXPECT_TRUE(QuadPixels(TranslationMatrix(Vector3{5, 0, 0}), 0.25f, 0.1f, 400, 300).Empty());

  // A placement that does not map to finite pixels: the whole target.
  Matrix4 broken = IdentityMatrix();
  broken[0] = std::numeric_limits<float>::infinity();
  const PixelRect whole = QuadPixels(broken, 0.25f, 0.1f, 400, 300);
  EXPECT_EQ(whole.x0, 0);
  EXPECT_EQ(whole.y0, 0);
  EXPECT_EQ(whole.x1, 400);
  EXPECT_EQ(whole.y1, 300);
}

}  // namespace
