/*
 * Reads and writes pixels of host worlds in three formats and builds the worlds World owns. A
 * World keeps its PF_EffectWorld and a zeroed byte vector together and points platform_ref at one
 * of three static format constants. PixelFormatOf recovers the format from that address and asks
 * the current host's world store otherwise. ReadPixel and WritePixel find a pixel through rowbytes
 * and map channels to floats, with 255 as full at 8 bits and 32768 at 16 bits. WritePng
 * premultiplies into a cairo ARGB32 surface and hands it to WritePngFile.
 */
#include "hostsim/world.h"

#include "hostsim/host.h"
#include "hostsim/png_file.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace hostsim {
namespace {

// platform_ref of a host world points at one of these, so the format travels with the world.
const PF_PixelFormat kFormat8 = PF_PixelFormat_ARGB32;
const PF_PixelFormat kFormat16 = PF_PixelFormat_ARGB64;
const PF_PixelFormat kFormat32 = PF_PixelFormat_ARGB128;

// Null for any other format; World's constructor throws on those before reaching here.
const PF_PixelFormat* FormatTag(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB32:
      return &kFormat8;
    case PF_PixelFormat_ARGB64:
      return &kFormat16;
    case PF_PixelFormat_ARGB128:
      return &kFormat32;
    default:
      return nullptr;
  }
}

// Offset y * rowbytes + x * bytes in ptrdiff_t, so large rows don't overflow int; callers keep x
// and y inside the world.
std::uint8_t* PixelAddress(const PF_EffectWorld& world, int x, int y, int bytes) {
  return static_cast<std::uint8_t*>(world.data) + static_cast<std::ptrdiff_t>(y) * world.rowbytes +
         static_cast<std::ptrdiff_t>(x) * bytes;
}

}  // namespace

PF_PixelFormat PixelFormatOf(const PF_EffectWorld& world) {
  const void* ref = world.platform_ref;
  // Only the address is compared, so a world whose platform_ref points anywhere else is looked up
  // in the store by its data pointer.
  if (ref == &kFormat8 || ref == &kFormat16 || ref == &kFormat32) return *static_cast<const PF_PixelFormat*>(ref);
  return Host::Current().worlds().Format(world);
}

int BytesPerPixel(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB32:
      return 4;
    case PF_PixelFormat_ARGB64:
      return 8;
    case PF_PixelFormat_ARGB128:
      return 16;
    default:
      return 0;
  }
}

PF_PixelFormat FormatForBitDepth(int bpc) {
  switch (bpc) {
    case 8:
      return PF_PixelFormat_ARGB32;
    case 16:
      return PF_PixelFormat_ARGB64;
    case 32:
      return PF_PixelFormat_ARGB128;
    default:
      throw std::invalid_argument("bits per channel must be 8, 16 or 32");
  }
}

PF_PixelFloat ReadPixel(const PF_EffectWorld& world, int x, int y) { return ReadPixel(world, PixelFormatOf(world), x, y); }

void WritePixel(PF_EffectWorld& world, int x, int y, const PF_PixelFloat& v) {
  WritePixel(world, PixelFormatOf(world), x, y, v);
}

PF_PixelFloat ReadPixel(const PF_EffectWorld& world, PF_PixelFormat format, int x, int y) {
  const std::uint8_t* p = PixelAddress(world, x, y, BytesPerPixel(format));
  switch (format) {
    case PF_PixelFormat_ARGB32:
      // Bytes lie alpha, red, green, blue in memory; 255 reads as 1.0.
      return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    case PF_PixelFormat_ARGB64: {
      PF_Pixel16 q;
      std::memcpy(&q, p, sizeof q);
      // 32768 is full, so a stored 65535 reads as about 2.0 rather than being clamped.
      return {q.alpha / 32768.f, q.red / 32768.f, q.green / 32768.f, q.blue / 32768.f};
    }
    case PF_PixelFormat_ARGB128: {
      PF_PixelFloat q;
      std::memcpy(&q, p, sizeof q);
      return q;
    }
    default:
      throw std::logic_error("not a host world");
  }
}

void WritePixel(PF_EffectWorld& world, PF_PixelFormat format, int x, int y, const PF_PixelFloat& v) {
  std::uint8_t* p = PixelAddress(world, x, y, BytesPerPixel(format));
  // Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.2 gives 255.
  auto to8 = [](float c) { return static_cast<std::uint8_t>(std::clamp(c, 0.f, 1.f) * 255.f + 0.5f); };
  // 0.5 gives 16384.5, truncated to 16384; 1.0 gives 32768.
  auto to16 = [](float c) { return static_cast<A_u_short>(std::clamp(c, 0.f, 1.f) * 32768.f + 0.5f); };
  switch (format) {
    case PF_PixelFormat_ARGB32:
      p[0] = to8(v.alpha), p[1] = to8(v.red), p[2] = to8(v.green), p[3] = to8(v.blue);
      break;
    case PF_PixelFormat_ARGB64: {
      const PF_Pixel16 q{to16(v.alpha), to16(v.red), to16(v.green), to16(v.blue)};
      std::memcpy(p, &q, sizeof q);
      break;
    }
    case PF_PixelFormat_ARGB128:
      std::memcpy(p, &v, sizeof v);
      break;
    default:
      throw std::logic_error("not a host world");
  }
}

World::World(A_long width, A_long height, PF_PixelFormat format) {
  const int bytes = BytesPerPixel(format);
  if (bytes == 0 || width < 0 || height < 0) throw std::invalid_argument("bad world size or format");
  world_ = std::make_unique<PF_EffectWorld>();
  std::memset(world_.get(), 0, sizeof(PF_EffectWorld));
  // One spare pixel per row: a 10-pixel 8-bit world has rowbytes 44, not 40.
  world_->rowbytes = (width + 1) * bytes;
  world_->width = width;
  world_->height = height;
  // At least one row is allocated, so data is never null, even at height 0.
  storage_.assign(static_cast<std::size_t>(world_->rowbytes) * static_cast<std::size_t>(std::max(height, 1)), 0);
  world_->data = storage_.data();
  world_->world_flags = PF_WorldFlag_WRITEABLE | (format == PF_PixelFormat_ARGB64 ? PF_WorldFlag_DEEP : 0);
  world_->extent_hint = {0, 0, width, height};
  world_->pix_aspect_ratio = {1, 1};
  // PixelFormatOf only compares and reads this pointer; the cast just fits the field's type.
  world_->platform_ref = const_cast<PF_PixelFormat*>(FormatTag(format));
}

World World::Stale(A_long width, A_long height, PF_PixelFormat format) {
  World w(width, height, format);
  if (width < 1 || height < 1) return w;
  // One pixel copied along the first row, then the row down the world: cheap beside a render.
  WritePixel(*w, format, 0, 0, {1.f, 0.8f, 0.3f, 0.6f});
  const int bytes = BytesPerPixel(format);
  for (A_long x = 1; x < width; ++x) std::memcpy(PixelAddress(*w, x, 0, bytes), PixelAddress(*w, 0, 0, bytes), bytes);
  // Each later row copies width pixels of row 0; the spare pixel at each row's end stays zero.
  for (A_long y = 1; y < height; ++y)
    std::memcpy(PixelAddress(*w, 0, y, bytes), PixelAddress(*w, 0, 0, bytes), static_cast<std::size_t>(width) * bytes);
  return w;
}

void WritePng(const PF_EffectWorld& world, const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, world.width, world.height);
  cairo_surface_flush(surface);
  auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const PF_PixelFormat format = PixelFormatOf(world);
  // An error surface from cairo has null data, which skips the loop.
  for (int y = 0; y < world.height && data; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < world.width; ++x) {
      const PF_PixelFloat p = ReadPixel(world, format, x, y);
      const float a = std::clamp(p.alpha, 0.f, 1.f);
      // Premultiplies by clamped alpha for cairo's ARGB32: red 1.0 at alpha 0.5 gives 127.5 + 0.5
      // = 128.
      auto ch = [a](float c) { return static_cast<std::uint32_t>(std::clamp(c, 0.f, 1.f) * a * 255.f + 0.5f); };
      row[x] = (static_cast<std::uint32_t>(a * 255.f + 0.5f) << 24) | (ch(p.red) << 16) | (ch(p.green) << 8) | ch(p.blue);
    }
  }
  cairo_surface_mark_dirty(surface);
  const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> owned(surface, &cairo_surface_destroy);
  WritePngFile(surface, path);
}

}  // namespace hostsim
