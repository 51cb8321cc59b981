#include "banner/banner_image.h"

namespace {

// A grey counter plate with three windows and one-pixel soft edges, drawn once when the library
// loads and constant from then on.
constexpr double Sqrt(double v) {
  double r = v > 1 ? v : 1;
  for (int i = 0; i < 20; ++i) r = 0.5 * (r + v / r);
  return r;
}

struct RoundRect {
  double left, top, right, bottom, radius;

  // How much of the pixel centred at (x, y) the shape covers, from its signed distance.
  constexpr double Coverage(double x, double y) const {
    const double hx = (right - left) / 2, hy = (bottom - top) / 2;
    const double dx = x - (left + hx), dy = y - (top + hy);
    const double qx = (dx < 0 ? -dx : dx) - hx + radius, qy = (dy < 0 ? -dy : dy) - hy + radius;
    double d;
    if (qx > 0 && qy > 0)
      d = Sqrt(qx * qx + qy * qy) - radius;
    else
      d = (qx > qy ? qx : qy) - radius;
    const double c = 0.5 - d;
    return c < 0 ? 0 : (c > 1 ? 1 : c);
  }
};

constexpr RoundRect kPlate{12, 23, 372, 177, 28};
constexpr RoundRect kWindows[] = {{42, 45, 132, 155, 12}, {145, 45, 235, 155, 12}, {248, 45, 338, 155, 12}};
constexpr int kPlateGrey = 138, kWindowGrey = 200;
constexpr double kWindowAlpha = 96.0 / 255.0;

std::array<std::uint8_t, kBannerBytes> MakeBannerImage() {
  std::array<std::uint8_t, kBannerBytes> image{};
  for (int y = 0; y < kBannerHeight; ++y)
    for (int x = 0; x < kBannerWidth; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const double plate = kPlate.Coverage(cx, cy);
      if (plate <= 0) continue;
      double window = 0;
      for (const RoundRect& w : kWindows) window += w.Coverage(cx, cy);
      // The windows let part of what lies behind show through.
      const double alpha = plate * (1 - window * (1 - kWindowAlpha));
      const int a = static_cast<int>(alpha * 255 + 0.5);
      if (a == 0) continue;
      const int grey = window > 0.5 ? kWindowGrey : kPlateGrey;
      const int at = y * kBannerRowBytes + x * 4;
      image[at] = image[at + 1] = image[at + 2] = static_cast<std::uint8_t>(grey);
      image[at + 3] = static_cast<std::uint8_t>(a);
    }
  return image;
}

}  // namespace

const std::array<std::uint8_t, kBannerBytes> BannerImage = MakeBannerImage();
