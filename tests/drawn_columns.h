// Frames composed on the CPU from the drawing formulas, for the image tests to compare the passes
// with: bilinear reads as GL filters a float texture, the vertical box blur, and column quads
// filled pixel by pixel from their texture coordinates.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pass_image.h"

namespace passimage {

// Frames read between texels: llvmpipe's float filtering agrees with Sample to about 1e-4; the
// margin admits a rasterizer that weighs texels in 1/256 steps across the cells' hard frames,
// while a column off by a texel row differs by far more.
constexpr float kTolFiltered = 0.01f;

// Bilinear read at texture coordinates (u, v): texel centres at half-integers, edges clamped
// across, rows repeated when the texture repeats vertically and clamped otherwise.
inline Rgba Sample(const Image& img, double u, double v, bool repeatY) {
  const double x = u * img.width - 0.5, y = v * img.height - 0.5;
  const double fx0 = std::floor(x), fy0 = std::floor(y);
  const double fx = x - fx0, fy = y - fy0;
  const auto column = [&](double i) { return std::clamp(static_cast<int>(i), 0, img.width - 1); };
  const auto row = [&](double j) {
    const int h = img.height;
    if (repeatY) return static_cast<int>(std::fmod(std::fmod(j, h) + h, h));
    return std::clamp(static_cast<int>(j), 0, h - 1);
  };
  const int x0 = column(fx0), x1 = column(fx0 + 1), y0 = row(fy0), y1 = row(fy0 + 1);
  const auto mix = [](const Rgba& a, const Rgba& b, double t) {
    const auto m = [t](float p, float q) { return static_cast<float>(p + (q - p) * t); };
    return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
  };
  return mix(mix(img.at(x0, y0), img.at(x1, y0), fx), mix(img.at(x0, y1), img.at(x1, y1), fx), fy);
}

// The blur pass: at every pixel the plain mean of 2 steps + 1 reads spaced `stride` apart down
// the (vertically repeating) texture, centred on the pixel; steps 0 copies.
inline Image BoxBlur(const Image& src, double stride, int steps) {
  Image out(src.width, src.height);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      const double u = (x + 0.5) / src.width, v = (y + 0.5) / src.height;
      double r = 0, g = 0, b = 0, a = 0;
      for (int i = -steps; i <= steps; ++i) {
        const Rgba s = Sample(src, u, v + i * stride, true);
        r += s.r, g += s.g, b += s.b, a += s.a;
      }
      const double n = 2 * steps + 1;
      out.at(x, y) = {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n),
                      static_cast<float>(a / n)};
    }
  return out;
}

// Lays a quad over `frame`, premultiplied "over", filling the pixels whose centres lie in
// [left, left + width) x [top, top + height); `read` gives the colour at the quad's texture
// coordinates (s across, t down, 0 to 1 over the quad, taken at the pixel centre).
inline void DrawQuad(Image& frame, double left, double top, double width, double height,
                     const std::function<Rgba(double, double)>& read) {
  for (int y = std::max(0, static_cast<int>(std::floor(top))); y < frame.height && y < top + height; ++y)
    for (int x = std::max(0, static_cast<int>(std::floor(left))); x < frame.width && x < left + width; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      if (cx < left || cy < top || cx >= left + width || cy >= top + height) continue;
      Image pixel(1, 1);
      pixel.at(0, 0) = read((cx - left) / width, (cy - top) / height);
      PasteOver(frame, pixel, x, y);
    }
}

inline double Fract(double x) { return x - std::floor(x); }

// The atlas of a strip: its cells of the texture (left, top corners in pixels), one below the other.
inline Image StripAtlas(const World& texture, const std::vector<std::pair<int, int>>& cells) {
  Image atlas(kCell, static_cast<int>(cells.size()) * kCell);
  for (size_t i = 0; i < cells.size(); ++i)
    PasteOver(atlas, Crop(*texture, cells[i].first, cells[i].second, kCell, kCell), 0, static_cast<int>(i) * kCell);
  return atlas;
}

}  // namespace passimage
