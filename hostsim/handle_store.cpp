/*
 * Keeps memory blocks in a list whose elements never move, so the address of a block's data field
 * can serve as the handle. The effect dereferences that handle to reach its memory. Every public
 * method takes the mutex; Find, which they share, does not.
 */
#include "hostsim/handle_store.h"

#include <cstdlib>
#include <cstring>

namespace hostsim {

HandleStore::~HandleStore() {
  for (Block& b : blocks_) std::free(b.data);
}

HandleStore::Block* HandleStore::Find(PF_Handle h) const {
  for (const Block& b : blocks_)
    if (reinterpret_cast<PF_Handle>(const_cast<void**>(&b.data)) == h) return const_cast<Block*>(&b);
  return nullptr;
}

PF_Handle HandleStore::New(std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A real host's new handle is not cleared: give the effect bytes it must not rely on.
  void* data = std::malloc(size ? size : 1);
  if (!data) return nullptr;
  std::memset(data, kFreshByte, size ? size : 1);
  blocks_.push_back({data, size, 0});
  return &blocks_.back().data;
}

void* HandleStore::Lock(PF_Handle h) {
  std::lock_guard<std::mutex> lock(mutex_);
  Block* b = Find(h);
  if (!b) return nullptr;
  ++b->locks;
  return b->data;
}

void HandleStore::Unlock(PF_Handle h) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Unlocking past zero, or unlocking an unknown handle, does nothing.
  if (Block* b = Find(h); b && b->locks > 0) --b->locks;
}

int HandleStore::Dispose(PF_Handle h) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
    if (&it->data == h) {
      const int locks = it->locks;
      std::free(it->data);
      blocks_.erase(it);
      return locks;
    }
  // An unknown handle also reports 0 locks.
  return 0;
}

std::size_t HandleStore::Size(PF_Handle h) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Block* b = Find(h);
  return b ? b->size : 0;
}

std::size_t HandleStore::Live() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return blocks_.size();
}

}  // namespace hostsim
