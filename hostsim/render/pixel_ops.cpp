/*
 * Implements the fill, premultiply and transfer_rect callbacks that InstallPixelCallbacks puts
 * into the effect's utility table. Each callback first asks the current host's faults() whether
 * the named call should fail and returns that error if so, then rejects null worlds and worlds
 * whose pixel format is invalid. General formats are read and written as float pixels through
 * ReadPixel and WritePixel, while 8-bit and float worlds get direct paths for premultiplying.
 * TransferRect composites in straight colour, clipping the source to its world and the destination
 * pixel by pixel.
 */
#include "hostsim/render/pixel_ops.h"

#include <algorithm>
#include <cstring>

#include "hostsim/host.h"
#include "hostsim/world.h"

namespace hostsim {
namespace {

// A world counts only if it is non-null and its pixel format is known to the host.
bool IsHostWorld(const PF_EffectWorld* world) { return world && PixelFormatOf(*world) != PF_PixelFormat_INVALID; }

PF_Err Fill(PF_ProgPtr, const PF_Pixel* color, const PF_Rect* rect, PF_EffectWorld* world) {
  // An injected fault for "fill" is returned before any argument is checked.
  if (A_Err e = Host::Current().faults().Check("fill")) return e;
  if (!IsHostWorld(world)) return PF_Err_BAD_CALLBACK_PARAM;
  // A null colour means transparent zero. The 8-bit components are scaled to 0..1.
  const PF_PixelFloat c = color ? PF_PixelFloat{color->alpha / 255.f, color->red / 255.f, color->green / 255.f,
                                                color->blue / 255.f}
                                : PF_PixelFloat{0, 0, 0, 0};
  const PF_PixelFormat format = PixelFormatOf(*world);
  // A null rect means the whole world. Either way it is clamped to the world's bounds.
  PF_Rect r = rect ? *rect : PF_Rect{0, 0, world->width, world->height};
  r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
  r.right = std::min(r.right, world->width), r.bottom = std::min(r.bottom, world->height);
  // Zero width returns at once, and zero height simply runs no rows.
  if (r.right <= r.left) return PF_Err_NONE;
  // One pixel in the world's format, copied across the rectangle row by row.
  const int bytes = BytesPerPixel(format);
  for (A_long y = r.top; y < r.bottom; ++y) {
    auto* row = static_cast<std::uint8_t*>(world->data) + static_cast<std::ptrdiff_t>(y) * world->rowbytes;
    if (!color) {
      // A null colour is all-zero bytes in any format, so rows are cleared directly.
      std::memset(row + r.left * bytes, 0, static_cast<size_t>((r.right - r.left) * bytes));
      continue;
    }
    // The first pixel is converted once by WritePixel, and its bytes are then copied to every
    // other pixel of the rectangle, later rows included.
    if (y == r.top) WritePixel(*world, format, r.left, y, c);
    const std::uint8_t* first =
        static_cast<const std::uint8_t*>(world->data) + static_cast<std::ptrdiff_t>(r.top) * world->rowbytes + r.left * bytes;
    for (A_long x = (y == r.top ? r.left + 1 : r.left); x < r.right; ++x) std::memcpy(row + x * bytes, first, static_cast<size_t>(bytes));
  }
  return PF_Err_NONE;
}

// A non-zero forward multiplies colour by alpha, and zero divides alpha back out. Unpremultiplying
// a pixel with zero alpha gives an all-zero pixel.
PF_Err Premultiply(PF_ProgPtr, A_long forward, PF_EffectWorld* world) {
  if (A_Err e = Host::Current().faults().Check("premultiply")) return e;
  if (!IsHostWorld(world)) return PF_Err_BAD_CALLBACK_PARAM;
  const PF_PixelFormat format = PixelFormatOf(*world);
  auto convert = [forward](PF_PixelFloat p) -> PF_PixelFloat {
    if (forward) return {p.alpha, p.red * p.alpha, p.green * p.alpha, p.blue * p.alpha};
    if (p.alpha > 0) return {p.alpha, p.red / p.alpha, p.green / p.alpha, p.blue / p.alpha};
    return {0, 0, 0, 0};
  };
  for (A_long y = 0; y < world->height; ++y) {
    std::uint8_t* row = static_cast<std::uint8_t*>(world->data) + static_cast<std::ptrdiff_t>(y) * world->rowbytes;
    if (format == PF_PixelFormat_ARGB32) {
      // Integer arithmetic keeps 8-bit round trips exact where they can be.
      auto* pixels = reinterpret_cast<PF_Pixel8*>(row);
      for (A_long x = 0; x < world->width; ++x) {
        PF_Pixel8& p = pixels[x];
        auto op = [&](A_u_char c) -> A_u_char {
          // Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
          if (forward) return static_cast<A_u_char>((c * p.alpha + 127) / 255);
          if (p.alpha == 0) return 0;
          // Rounds and clamps at 255: 100 at alpha 128 gives (25500 + 64) / 128 = 199. The braced
          // assignment below evaluates every op before replacing p, so each op reads the unchanged
          // alpha.
          return static_cast<A_u_char>(std::min(255, (c * 255 + p.alpha / 2) / p.alpha));
        };
        p = {p.alpha, op(p.red), op(p.green), op(p.blue)};
      }
    } else if (format == PF_PixelFormat_ARGB128) {
      // In place on the row: every 32-bit frame passes through here once.
      auto* pixels = reinterpret_cast<PF_PixelFloat*>(row);
      for (A_long x = 0; x < world->width; ++x) pixels[x] = convert(pixels[x]);
    } else {
      // Other formats convert each pixel through floats.
      for (A_long x = 0; x < world->width; ++x) WritePixel(*world, format, x, y, convert(ReadPixel(*world, format, x, y)));
    }
  }
  return PF_Err_NONE;
}

}  // namespace

// Reads and writes each pixel as a float in the worlds' own formats. Masks are refused, and only
// three transfer modes are accepted.
PF_Err TransferRect(PF_ProgPtr, PF_Quality, PF_ModeFlags, PF_Field, const PF_Rect* src_rect, const PF_EffectWorld* src,
                    const PF_CompositeMode* mode, const PF_MaskWorld* mask, A_long dest_x, A_long dest_y,
                    PF_EffectWorld* dst) {
  if (A_Err e = Host::Current().faults().Check("transfer_rect")) return e;
  if (!IsHostWorld(src) || !IsHostWorld(dst) || !mode || mask) return PF_Err_BAD_CALLBACK_PARAM;
  if (mode->xfer != PF_Xfer_IN_FRONT && mode->xfer != PF_Xfer_BEHIND && mode->xfer != PF_Xfer_COPY)
    return PF_Err_BAD_CALLBACK_PARAM;
  // The source rect is clamped to the source world. Destination pixels outside dst are skipped one
  // by one below.
  PF_Rect r = src_rect ? *src_rect : PF_Rect{0, 0, src->width, src->height};
  r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
  r.right = std::min(r.right, src->width), r.bottom = std::min(r.bottom, src->height);
  // Opacity 255 keeps the source alpha, and 128 scales it to about 0.5.
  const float opacity = mode->opacity / 255.f;
  const PF_PixelFormat srcFormat = PixelFormatOf(*src), dstFormat = PixelFormatOf(*dst);
  for (A_long y = r.top; y < r.bottom; ++y) {
    const A_long dy = dest_y + (y - r.top);
    if (dy < 0 || dy >= dst->height) continue;
    for (A_long x = r.left; x < r.right; ++x) {
      const A_long dx = dest_x + (x - r.left);
      if (dx < 0 || dx >= dst->width) continue;
      PF_PixelFloat s = ReadPixel(*src, srcFormat, x, y);
      s.alpha *= opacity;
      // COPY writes the faded source as it is, transparent pixels included.
      if (mode->xfer == PF_Xfer_COPY) {
        WritePixel(*dst, dstFormat, dx, dy, s);
        continue;
      }
      const PF_PixelFloat d = ReadPixel(*dst, dstFormat, dx, dy);
      // BEHIND swaps the roles, so dst stays in front.
      const PF_PixelFloat& front = mode->xfer == PF_Xfer_IN_FRONT ? s : d;
      const PF_PixelFloat& back = mode->xfer == PF_Xfer_IN_FRONT ? d : s;
      // A transparent front leaves the back unchanged. Past this check a >= front.alpha > 0, so
      // mix never divides by zero.
      if (front.alpha <= 0) {
        WritePixel(*dst, dstFormat, dx, dy, back);
        continue;
      }
      // Straight-colour "over": a front with alpha 0.5 and red 1 over a back with alpha 1 and red
      // 0 gives alpha 1 and red 0.5.
      const float a = front.alpha + back.alpha * (1 - front.alpha);
      auto mix = [&](float f, float b) { return (f * front.alpha + b * back.alpha * (1 - front.alpha)) / a; };
      WritePixel(*dst, dstFormat, dx, dy, {a, mix(front.red, back.red), mix(front.green, back.green), mix(front.blue, back.blue)});
    }
  }
  return PF_Err_NONE;
}

// Only these three entries are set. The other callbacks are left as they were.
void InstallPixelCallbacks(PF_UtilCallbacks& utils) {
  utils.fill = &Fill;
  utils.premultiply = &Premultiply;
  utils.transfer_rect = &TransferRect;
}

}  // namespace hostsim
