// The surface a custom control draws into through the Drawbot suites: straight-alpha BGRA pixels
// that tests read, the current transform, and a record of every image drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "hostsim/aegp_refs.h"
#include "sdk/drawbot_suites.h"

namespace hostsim {

struct DrawbotImage {
  int width = 0, height = 0, rowBytes = 0;
  DRAWBOT_PixelLayout layout = 0;
  const std::uint8_t* data = nullptr;  // the effect's pixels, read when drawn
};

// Where an image went, in surface pixels.
struct DrawnImage {
  double left = 0, top = 0, width = 0, height = 0;
  float alpha = 1.0f;
};

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // Blue, green, red, alpha of one pixel.
  const std::uint8_t* Pixel(int x, int y) const { return &pixels_[(static_cast<size_t>(y) * width_ + x) * 4]; }

  // Applies m (its 2-D part: this canvas scales and moves only) and records all nine entries.
  void Transform(const DRAWBOT_MatrixF32& m);
  const std::vector<DRAWBOT_MatrixF32>& transforms() const { return transforms_; }
  bool IsIdentity() const;
  // Draws with the current transform; false for a layout this host does not draw.
  bool DrawImage(const DrawbotImage& image, DRAWBOT_PointF32 origin, float alpha);
  const std::vector<DrawnImage>& drawn() const { return drawn_; }

  RefPool<DrawbotImage> images;

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
  // x' = a x + c y + e, y' = b x + d y + f
  double a_ = 1, b_ = 0, c_ = 0, d_ = 1, e_ = 0, f_ = 0;
  std::vector<DrawnImage> drawn_;
  std::vector<DRAWBOT_MatrixF32> transforms_;
};

}  // namespace hostsim
