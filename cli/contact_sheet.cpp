#include "cli/contact_sheet.h"

#include <algorithm>
#include <cmath>

namespace numbrell_cli {

hostsim::World Thumbnail(const PF_EffectWorld& world, int maxWidth) {
  const int step = std::max(1, static_cast<int>(std::ceil(world.width / static_cast<double>(maxWidth))));
  const int w = std::max(1, world.width / step), h = std::max(1, world.height / step);
  hostsim::World out(w, h, PF_PixelFormat_ARGB32);
  const PF_PixelFormat format = hostsim::PixelFormatOf(world);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Premultiplied averaging so that clear pixels do not darken edges.
      double a = 0, r = 0, g = 0, b = 0;
      for (int sy = y * step; sy < (y + 1) * step; ++sy)
        for (int sx = x * step; sx < (x + 1) * step; ++sx) {
          const PF_PixelFloat p = hostsim::ReadPixel(world, format, sx, sy);
          a += p.alpha, r += p.red * p.alpha, g += p.green * p.alpha, b += p.blue * p.alpha;
        }
      const double n = step * step;
      const auto out8 = [&](double c) { return a > 0 ? static_cast<float>(c / a) : 0.f; };
      hostsim::WritePixel(*out, PF_PixelFormat_ARGB32, x, y, {static_cast<float>(a / n), out8(r), out8(g), out8(b)});
    }
  return out;
}

hostsim::World ContactSheet(const std::vector<hostsim::World>& thumbnails) {
  int cellW = 1, cellH = 1;
  for (const hostsim::World& t : thumbnails)
    if (t) cellW = std::max(cellW, t->width), cellH = std::max(cellH, t->height);
  const int n = std::max<int>(1, static_cast<int>(thumbnails.size()));
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(n * 16.0 / 9.0 * cellH / cellW))));
  const int rows = (n + columns - 1) / columns;
  constexpr int kGap = 4;
  hostsim::World sheet(columns * (cellW + kGap) + kGap, rows * (cellH + kGap) + kGap, PF_PixelFormat_ARGB32);
  const PF_PixelFloat grey{1, 0.2f, 0.2f, 0.2f};
  for (int y = 0; y < sheet->height; ++y)
    for (int x = 0; x < sheet->width; ++x) hostsim::WritePixel(*sheet, PF_PixelFormat_ARGB32, x, y, grey);
  for (size_t i = 0; i < thumbnails.size(); ++i) {
    const hostsim::World& t = thumbnails[i];
    if (!t) continue;
    const int x0 = kGap + static_cast<int>(i % static_cast<size_t>(columns)) * (cellW + kGap);
    const int y0 = kGap + static_cast<int>(i / static_cast<size_t>(columns)) * (cellH + kGap);
    for (int y = 0; y < t->height; ++y)
      for (int x = 0; x < t->width; ++x) {
        // Frames are shown over the sheet's grey, as a viewer shows them over its background.
        const PF_PixelFloat p = t.Pixel(x, y);
        const float a = p.alpha;
        hostsim::WritePixel(*sheet, PF_PixelFormat_ARGB32, x0 + x, y0 + y,
                            {1, p.red * a + grey.red * (1 - a), p.green * a + grey.green * (1 - a),
                             p.blue * a + grey.blue * (1 - a)});
      }
  }
  return sheet;
}

}  // namespace numbrell_cli
