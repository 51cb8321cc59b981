/*
 * Owns the pixel memory of worlds made by New, in a map keyed by each world's data pointer with
 * the format beside it. Dispose, Format and Live find or count entries through that key. Every map
 * access takes mutex_, while New sizes, allocates and fills the buffer and the caller's world
 * before locking.
 */
#include "hostsim/world_store.h"

#include "hostsim/world.h"

#include <cstring>
#include <limits>

namespace hostsim {

bool WorldStore::New(A_long width, A_long height, PF_PixelFormat format, bool clear, PF_EffectWorld* world) {
  const A_long pixel = BytesPerPixel(format);
  if (!world || pixel == 0 || width <= 0 || height <= 0) return false;
  // Width 10 at 4 bytes: (40 + 32 + 15) / 16 * 16 = 80 bytes a row.
  const long long row = (static_cast<long long>(width) * pixel + kRowPadding + 15) / 16 * 16;
  if (row > std::numeric_limits<A_long>::max() || row * height > (1LL << 32)) return false;
  const std::size_t size = static_cast<std::size_t>(row * height);
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
  // An uncleared world holds visible garbage rather than zeros that would pass for cleared.
  std::memset(bytes.get(), clear ? 0 : 0xCD, size);
  std::memset(world, 0, sizeof *world);
  world->data = bytes.get();
  world->rowbytes = static_cast<A_long>(row);
  world->width = width;
  world->height = height;
  world->extent_hint = {0, 0, width, height};
  world->pix_aspect_ratio = {1, 1};
  world->world_flags = PF_WorldFlag_WRITEABLE | (format != PF_PixelFormat_ARGB32 ? PF_WorldFlag_DEEP : 0);
  std::lock_guard<std::mutex> lock(mutex_);
  buffers_.emplace(world->data, Buffer{std::move(bytes), format});
  return true;
}

bool WorldStore::Dispose(PF_EffectWorld* world) {
  if (!world) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Unknown pointers fail, as does a second Dispose, since the first leaves data null.
  if (buffers_.erase(world->data) == 0) return false;
  world->data = nullptr;
  return true;
}

PF_PixelFormat WorldStore::Format(const PF_EffectWorld& world) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buffers_.find(world.data);
  return it == buffers_.end() ? PF_PixelFormat_INVALID : it->second.format;
}

std::size_t WorldStore::Live() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return buffers_.size();
}

}  // namespace hostsim
