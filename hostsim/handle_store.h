// Host memory handles: a pointer to the host's pointer to a block, with a lock count.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>

#include "sdk/pf_effect.h"

namespace hostsim {

class HandleStore {
 public:
  // What every byte of a new handle holds.
  static constexpr unsigned char kFreshByte = 0xA5;
  ~HandleStore();
  PF_Handle New(std::size_t size);
  void* Lock(PF_Handle h);
  void Unlock(PF_Handle h);
  // Frees the block; returns how many locks it still held (a real host may move or free memory
  // an effect still reads, so a locked dispose is the effect's fault).
  int Dispose(PF_Handle h);
  std::size_t Size(PF_Handle h) const;
  std::size_t Live() const;

 private:
  struct Block {
    void* data = nullptr;  // first member: a PF_Handle points here
    std::size_t size = 0;
    int locks = 0;
  };
  Block* Find(PF_Handle h) const;

  mutable std::mutex mutex_;
  std::list<Block> blocks_;
};

}  // namespace hostsim
