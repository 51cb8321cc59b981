/*
 * Holds a fixed-size, straight-alpha BGRA surface that starts all zero, together with the affine
 * transform that the Drawbot calls build up on it. Transform folds each new matrix into six
 * coefficients, and DrawImage uses them to place an image. DrawImage refuses any rotation, skew or
 * flip, resamples with a box filter, composites over what is already there and records each
 * placement.
 */
#include "hostsim/canvas.h"

#include <algorithm>
#include <cmath>

namespace hostsim {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0) {}

void Canvas::Transform(const DRAWBOT_MatrixF32& m) {
  transforms_.push_back(m);
  // The new matrix applies first, in the space the current transform maps from.
  const double na = m.mat[0][0], nb = m.mat[0][1], nc = m.mat[1][0], nd = m.mat[1][1], ne = m.mat[2][0],
               nf = m.mat[2][1];
  // Row vectors: the new matrix maps first, then the current one. From the identity, a translation
  // by (10, 5) sets e and f to 10 and 5; a scale of 2 after it gives a = d = 2 with e and f
  // unchanged, so x' = 2x + 10.
  const double a = a_ * na + c_ * nb, b = b_ * na + d_ * nb;
  const double c = a_ * nc + c_ * nd, d = b_ * nc + d_ * nd;
  const double e = a_ * ne + c_ * nf + e_, f = b_ * ne + d_ * nf + f_;
  a_ = a, b_ = b, c_ = c, d_ = d, e_ = e, f_ = f;
}

bool Canvas::IsIdentity() const { return a_ == 1 && b_ == 0 && c_ == 0 && d_ == 1 && e_ == 0 && f_ == 0; }

bool Canvas::DrawImage(const DrawbotImage& image, DRAWBOT_PointF32 origin, float alpha) {
  if (image.layout != kDRAWBOT_PixelLayout_32BGRA_Straight || !image.data) return false;
  if (b_ != 0 || c_ != 0 || a_ <= 0 || d_ <= 0) return false;  // scale and translation only
  const double left = a_ * origin.x + e_, top = d_ * origin.y + f_;
  const double w = a_ * image.width, h = d_ * image.height;
  drawn_.push_back({left, top, w, h, alpha});
  // The destination rectangle is clipped to the surface, so pixels outside it are never touched.
  const int x0 = std::max(0, static_cast<int>(std::floor(left))), x1 = std::min(width_, static_cast<int>(std::ceil(left + w)));
  const int y0 = std::max(0, static_cast<int>(std::floor(top))), y1 = std::min(height_, static_cast<int>(std::ceil(top + h)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Box filter over the source pixels this surface pixel covers.
      const double sx0 = (x - left) / a_, sx1 = (x + 1 - left) / a_;
      const double sy0 = (y - top) / d_, sy1 = (y + 1 - top) / d_;
      double sum[4] = {0, 0, 0, 0}, weight = 0;
      for (int sy = std::max(0, static_cast<int>(std::floor(sy0))); sy < std::min(image.height, static_cast<int>(std::ceil(sy1))); ++sy)
        for (int sx = std::max(0, static_cast<int>(std::floor(sx0))); sx < std::min(image.width, static_cast<int>(std::ceil(sx1))); ++sx) {
          const double cover = (std::min<double>(sx + 1, sx1) - std::max<double>(sx, sx0)) *
                               (std::min<double>(sy + 1, sy1) - std::max<double>(sy, sy0));
          const std::uint8_t* p = image.data + static_cast<size_t>(sy) * image.rowBytes + sx * 4;
          const double pa = p[3] / 255.0;
          for (int ch = 0; ch < 3; ++ch) sum[ch] += cover * pa * p[ch];
          sum[3] += cover * pa;
          weight += (std::min<double>(sx + 1, sx1) - std::max<double>(sx, sx0)) *
                    (std::min<double>(sy + 1, sy1) - std::max<double>(sy, sy0));
        }
      if (weight <= 0) continue;
      // Source over destination, straight alpha in and out.
      const double srcA = sum[3] / ((sx1 - sx0) * (sy1 - sy0)) * alpha;
      if (srcA <= 0) continue;
      std::uint8_t* dst = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
      const double dstA = dst[3] / 255.0;
      const double outA = srcA + dstA * (1 - srcA);
      for (int ch = 0; ch < 3; ++ch) {
        // Dividing the alpha-weighted sums by sum[3] gives the footprint's straight colour;
        // because srcA is above zero here, sum[3] is not zero.
        const double src = sum[ch] / sum[3];
        dst[ch] = static_cast<std::uint8_t>(std::lround((src * srcA + dst[ch] * dstA * (1 - srcA)) / outA));
      }
      dst[3] = static_cast<std::uint8_t>(std::lround(outA * 255.0));
    }
  return true;
}

}  // namespace hostsim
