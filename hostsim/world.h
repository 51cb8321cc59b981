// Host worlds: pixel storage owned by the host. Rows are alpha-first, top row first, straight
// (not premultiplied) colour; rowbytes is padded past the last pixel so that code which assumes
// tightly packed rows shows up in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/pf_effect.h"

namespace hostsim {

// The format a host world was made in (here or through the PF World Suite);
// PF_PixelFormat_INVALID for a world the host did not make.
PF_PixelFormat PixelFormatOf(const PF_EffectWorld& world);
// Bytes of one pixel: 4, 8 or 16; 0 for an unknown format.
int BytesPerPixel(PF_PixelFormat format);
// ARGB32 for 8, ARGB64 for 16, ARGB128 for 32 bits per channel.
PF_PixelFormat FormatForBitDepth(int bpc);

// Reads pixel (x, y) of any host world as floating-point channels in 0 .. 1.
PF_PixelFloat ReadPixel(const PF_EffectWorld& world, int x, int y);
PF_PixelFloat ReadPixel(const PF_EffectWorld& world, PF_PixelFormat format, int x, int y);
// Writes pixel (x, y); channels are clamped and rounded for integer formats.
void WritePixel(PF_EffectWorld& world, int x, int y, const PF_PixelFloat& p);
void WritePixel(PF_EffectWorld& world, PF_PixelFormat format, int x, int y, const PF_PixelFloat& p);

// One world with its storage; move-only, the PF_EffectWorld's address is stable.
class World {
 public:
  World() = default;
  World(A_long width, A_long height, PF_PixelFormat format);  // cleared to transparent black
  // A world holding what a recycled host buffer may: an earlier frame's opaque pixels, so that
  // pixels its user leaves uncleared show at every depth.
  static World Stale(A_long width, A_long height, PF_PixelFormat format);
  World(World&&) noexcept = default;
  World& operator=(World&&) noexcept = default;

  explicit operator bool() const { return world_ != nullptr; }
  PF_EffectWorld* get() const { return world_.get(); }
  PF_EffectWorld& operator*() const { return *world_; }
  PF_EffectWorld* operator->() const { return world_.get(); }
  PF_PixelFormat format() const { return world_ ? PixelFormatOf(*world_) : PF_PixelFormat_INVALID; }
  PF_PixelFloat Pixel(int x, int y) const { return ReadPixel(*world_, x, y); }

 private:
  std::unique_ptr<PF_EffectWorld> world_;
  std::vector<std::uint8_t> storage_;
};

// Writes the world as a PNG file (straight colour, 8 bits per channel) under a temporary name
// renamed into place when complete; throws std::runtime_error (FileError) naming the path and why.
void WritePng(const PF_EffectWorld& world, const std::string& path);

}  // namespace hostsim
