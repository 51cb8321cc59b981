#include "cli/contact_sheet.h"

#include <algorithm>
#include <cmath>

namespace numbrell_cli {
namespace {

const PF_PixelFloat kGrey{1, 0.2f, 0.2f, 0.2f};

int ThumbnailStep(int width, int height, int maxWidth, int maxHeight) {
  const auto fit = [](int size, int most) { return (size + std::max(1, most) - 1) / std::max(1, most); };
  return std::max({1, fit(width, maxWidth), fit(height, maxHeight)});
}

}  // namespace

hostsim::World Thumbnail(const PF_EffectWorld& world, int maxWidth, int maxHeight) {
  const int step = ThumbnailStep(world.width, world.height, maxWidth, maxHeight);
  const int w = std::max(1, world.width / step), h = std::max(1, world.height / step);
  hostsim::World out(w, h, PF_PixelFormat_ARGB32);
  const PF_PixelFormat format = hostsim::PixelFormatOf(world);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A frame thinner than one step gives a partial box: only pixels inside the frame count.
      const int x1 = std::min((x + 1) * step, static_cast<int>(world.width));
      const int y1 = std::min((y + 1) * step, static_cast<int>(world.height));
      // Premultiplied averaging so that clear pixels do not darken edges.
      double a = 0, r = 0, g = 0, b = 0;
      for (int sy = y * step; sy < y1; ++sy)
        for (int sx = x * step; sx < x1; ++sx) {
          const PF_PixelFloat p = hostsim::ReadPixel(world, format, sx, sy);
          a += p.alpha, r += p.red * p.alpha, g += p.green * p.alpha, b += p.blue * p.alpha;
        }
      const double n = std::max(1, (x1 - x * step) * (y1 - y * step));
      const auto straight = [&](double c) { return a > 0 ? static_cast<float>(c / a) : 0.f; };
      hostsim::WritePixel(*out, PF_PixelFormat_ARGB32, x, y,
                          {static_cast<float>(a / n), straight(r), straight(g), straight(b)});
    }
  return out;
}

ContactSheet::ContactSheet(int frames, int frameWidth, int frameHeight) : frames_(std::max(1, frames)) {
  // The largest thumbnails whose cells, gaps included, fit the budget together.
  for (thumbnailBox_ = kLargestThumbnail;; --thumbnailBox_) {
    const int step = ThumbnailStep(frameWidth, frameHeight, thumbnailBox_, thumbnailBox_);
    cellWidth_ = std::max(1, frameWidth / step);
    cellHeight_ = std::max(1, frameHeight / step);
    const long long cells = static_cast<long long>(frames_) * (cellWidth_ + gap_) * (cellHeight_ + gap_);
    if (cells <= kSheetPixelBudget || thumbnailBox_ == 1) break;
  }
  // Past a few hundred thousand frames even one-pixel thumbnails need narrower gaps to fit.
  if (static_cast<long long>(frames_) * (cellWidth_ + gap_) * (cellHeight_ + gap_) > kSheetPixelBudget) gap_ = 1;
  // About 16:9 overall, and never more columns than frames.
  const double balanced = std::ceil(std::sqrt(frames_ * 16.0 / 9.0 * cellHeight_ / cellWidth_));
  columns_ = static_cast<int>(std::clamp(balanced, 1.0, static_cast<double>(frames_)));
  const int rows = (frames_ + columns_ - 1) / columns_;
  sheet_ = hostsim::World(columns_ * (cellWidth_ + gap_) + gap_, rows * (cellHeight_ + gap_) + gap_,
                          PF_PixelFormat_ARGB32);
  for (int y = 0; y < sheet_->height; ++y)
    for (int x = 0; x < sheet_->width; ++x) hostsim::WritePixel(*sheet_, PF_PixelFormat_ARGB32, x, y, kGrey);
}

void ContactSheet::Place(int index, const PF_EffectWorld& frame) {
  if (index < 0 || index >= frames_) return;
  const hostsim::World t = Thumbnail(frame, thumbnailBox_, thumbnailBox_);
  const int x0 = CellLeft(index), y0 = CellTop(index);
  for (int y = 0; y < std::min<int>(t->height, cellHeight_); ++y)
    for (int x = 0; x < std::min<int>(t->width, cellWidth_); ++x) {
      // Frames are shown over the sheet's grey, as a viewer shows them over its background.
      const PF_PixelFloat p = t.Pixel(x, y);
      const float a = p.alpha;
      hostsim::WritePixel(*sheet_, PF_PixelFormat_ARGB32, x0 + x, y0 + y,
                          {1, p.red * a + kGrey.red * (1 - a), p.green * a + kGrey.green * (1 - a),
                           p.blue * a + kGrey.blue * (1 - a)});
    }
}

}  // namespace numbrell_cli
