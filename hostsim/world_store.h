// Host worlds made through the PF World Suite (and by the host itself): pixel memory of 8, 16 or
// 32 bits per channel, alpha-first, with padded rows so code that ignores rowbytes shows up.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

#include "sdk/pf_effect.h"

namespace hostsim {

class WorldStore {
 public:
  // Bytes added to every row beyond width × pixel size (then rounded up to 16).
  static constexpr A_long kRowPadding = 32;

  // Fills world with a new buffer of the format; false for a bad size or format.
  bool New(A_long width, A_long height, PF_PixelFormat format, bool clear, PF_EffectWorld* world);
  // False when the world's pixels are not ours.
  bool Dispose(PF_EffectWorld* world);
  // The format of a world made here; PF_PixelFormat_INVALID for any other.
  PF_PixelFormat Format(const PF_EffectWorld& world) const;
  std::size_t Live() const;

 private:
  struct Buffer {
    std::unique_ptr<unsigned char[]> bytes;
    PF_PixelFormat format;
  };
  mutable std::mutex mutex_;
  std::map<const void*, Buffer> buffers_;  // keyed by the world's data pointer
};

}  // namespace hostsim
