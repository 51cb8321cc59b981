/*
 * Computes which pixels of a GL target a pass must draw or keep: half-open PixelRect arithmetic,
 * the texels that bilinear reads of a texture window touch, and the pixels a transformed quad
 * covers. The last two fall back to the whole target on non-finite input. ScopedScissor enables
 * the scissor test while it lives. CreateFrameBufferWithin allocates only up to the area's far
 * corner yet records the world's size, and one atomic flag lets tests force whole-target drawing.
 */
#include "render/draw_area.h"

#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

// Texels beyond the computed footprint: covers the float rounding of texture coordinates in
// the shaders, and a wrapped fract() that lands on 1.0 instead of just under it.
constexpr double kTexelMargin = 2;

std::atomic<bool> wholeTargetDrawing{false};

std::int32_t ClampToInt(double v) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

PixelRect WholeTarget(const FrameBuffer& target) {
  return {0, 0, target.colorTexture.width, target.colorTexture.height};
}

PixelRect GrowRect(const PixelRect& r, std::int32_t by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

PixelRect IntersectRect(const PixelRect& a, const PixelRect& b) {
  PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  // Disjoint rectangles give the zero rectangle rather than an inverted one.
  if (r.Empty()) r = PixelRect{};
  return r;
}

PixelRect UniteRect(const PixelRect& a, const PixelRect& b) {
  // Empty sides are skipped, so a zero rectangle doesn't stretch the union to the origin.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

void SetWholeTargetDrawing(bool on) { wholeTargetDrawing = on; }
bool WholeTargetDrawing() { return wholeTargetDrawing; }

ScopedScissor::ScopedScissor(const PixelRect& r) {
  glEnable(GL_SCISSOR_TEST);
  // glScissor wants origin and size; an inverted rectangle gets size 0 and clips everything.
  glScissor(r.x0, r.y0, std::max(r.x1 - r.x0, 0), std::max(r.y1 - r.y0, 0));
}

ScopedScissor::~ScopedScissor() { glDisable(GL_SCISSOR_TEST); }

FrameBuffer CreateFrameBufferWithin(const PF_EffectWorld& world, const PixelRect& area, bool repeatT,
                                    std::uint32_t samples) {
  // Set before creating the target, so its clear reaches only area.
  const ScopedScissor within(area);
  if (!area.Empty() && area.x1 >= world.width && area.y1 >= world.height)
    return CreateFrameBufferForWorld(world, repeatT, samples, GL_RGBA32F);
  FrameBuffer fb = CreateFrameBuffer(std::max(area.x1, 1), std::max(area.y1, 1), repeatT, samples, GL_RGBA32F);
  fb.colorTexture.width = world.width;
  fb.colorTexture.height = world.height;
  return fb;
}

// Taken in double of the float value: 2.75f gives 0.75, and -0.25f gives 0.75.
double ShaderFract(float x) { return static_cast<double>(x) - std::floor(static_cast<double>(x)); }

TextureWindow QuadTextureWindow(double uScale, double uOffset, double vScale, double vOffset, double widthPixels,
                                double heightPixels) {
  const double ds = 1.0 / std::fabs(widthPixels);
  const double dt = 1.0 / std::fabs(heightPixels);
  // Each end moves one pixel past the quad: uScale 0.5 and uOffset 0.25 over 100 pixels give 0.245
  // to 0.755.
  const double ua = uScale * -ds + uOffset, ub = uScale * (1 + ds) + uOffset;
  const double va = vScale * -dt + vOffset, vb = vScale * (1 + dt) + vOffset;
  return {std::min(ua, ub), std::max(ua, ub), std::min(va, vb), std::max(va, vb)};
}

std::vector<PixelRect> TexelsRead(const TextureWindow& window, std::int32_t width, std::int32_t height,
                                  bool repeatT, double extraRows) {
  const PixelRect whole{0, 0, width, height};
  if (!std::isfinite(window.u0) || !std::isfinite(window.u1) || !std::isfinite(window.v0) ||
      !std::isfinite(window.v1) || !std::isfinite(extraRows))
    return {whole};
  // A bilinear read at coordinate c touches texels floor(c * size - 0.5) and the one after.
  const double margin = kTexelMargin + std::ceil(std::max(extraRows, 0.0));
  // u0 0.245 at width 100: floor(24.5 - 0.5) - 2 = 22.
  const double x0 = std::floor(window.u0 * width - 0.5) - kTexelMargin;
  // The 2 covers the pair's second texel and the half-open end: u1 0.755 gives 75 + 2 + 2 = 79.
  const double x1 = std::floor(window.u1 * width - 0.5) + 2 + kTexelMargin;
  const double y0 = std::floor(window.v0 * height - 0.5) - margin;
  const double y1 = std::floor(window.v1 * height - 0.5) + 2 + margin;
  // Reads past a side clamp to the edge column (and past the top or bottom without repeat, to the edge row).
  const std::int32_t left = ClampToInt(std::clamp(x0, 0.0, width - 1.0));
  const std::int32_t right = ClampToInt(std::clamp(x1, 1.0, static_cast<double>(width)));
  if (!repeatT) {
    const double top = std::clamp(y0, 0.0, height - 1.0);
    const double bottom = std::clamp(y1, 1.0, static_cast<double>(height));
    return {PixelRect{left, ClampToInt(top), right, ClampToInt(bottom)}};
  }
  if (y1 - y0 >= height) return {PixelRect{left, 0, right, height}};
  // y0 -3 at height 64 wraps to 61.
  const double start = y0 - std::floor(y0 / height) * height;  // first row, wrapped into 0..height
  const auto first = static_cast<std::int32_t>(start);
  const auto rows = static_cast<std::int32_t>(y1 - y0);
  if (first + rows <= height) return {PixelRect{left, first, right, first + rows}};
  // Rows 61 to 67 at height 64 become 61..64 and 0..3.
  return {PixelRect{left, first, right, height}, PixelRect{left, 0, right, first + rows - height}};
}

PixelRect QuadPixels(const Matrix4& m, float hw, float hh, std::int32_t width, std::int32_t height) {
  const PixelRect whole{0, 0, width, height};
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const double x : {-static_cast<double>(hw), static_cast<double>(hw)})
    for (const double y : {-static_cast<double>(hh), static_cast<double>(hh)}) {
      // m is read column-major with the vertex at z = 0, w = 1.
      const double cx = m[0] * x + m[4] * y + m[12];
      const double cy = m[1] * x + m[5] * y + m[13];
      const double cw = m[3] * x + m[7] * y + m[15];
      // A corner at or behind the eye, or with w NaN, cannot be bounded, so the whole target is
      // used.
      if (!(cw > 0)) return whole;
      const double px = (cx / cw + 1) * 0.5 * width;
      const double py = (cy / cw + 1) * 0.5 * height;
      if (!std::isfinite(px) || !std::isfinite(py)) return whole;
      x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
  // Every pixel with a sample inside the quad, and one more for rounding.
  const PixelRect covered{ClampToInt(std::floor(x0) - 1), ClampToInt(std::floor(y0) - 1), ClampToInt(std::ceil(x1) + 1),
                          ClampToInt(std::ceil(y1) + 1)};
  return IntersectRect(covered, whole);
}
