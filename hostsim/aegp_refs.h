// Host-owned records behind the AEGP handles the effect holds: effect and stream references,
// marker values and memory handles. Each kind is counted so tests can check that every one the
// effect obtained was disposed.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "hostsim/project.h"

namespace hostsim {

// Live records of one kind; a handle is the record's address.
template <class T>
class RefPool {
 public:
  T* New(T value) {
    auto owned = std::make_unique<T>(std::move(value));
    T* raw = owned.get();
    std::lock_guard<std::mutex> lock(mutex_);
    live_.emplace(raw, std::move(owned));
    return raw;
  }
  // False when the handle is not a live record (already disposed, or never ours).
  bool Dispose(const void* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.erase(static_cast<T*>(const_cast<void*>(handle))) > 0;
  }
  // The record, or null when the handle is not live.
  T* Find(const void* handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(static_cast<T*>(const_cast<void*>(handle)));
    return it == live_.end() ? nullptr : it->second.get();
  }
  std::size_t Live() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<T*, std::unique_ptr<T>> live_;
};

struct EffectRef {
  EffectInstance* instance = nullptr;
};

// An effect parameter's stream (instance and index) or a layer's own stream (layer and which).
struct StreamRef {
  EffectInstance* instance = nullptr;
  A_long index = 0;
  Layer* layer = nullptr;
  AEGP_LayerStream which = AEGP_LayerStream_NONE;
};

struct MarkerValue {
  Marker marker;
};

struct MemoryBlock {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

struct AegpRefs {
  RefPool<EffectRef> effects;
  RefPool<StreamRef> streams;
  RefPool<MarkerValue> markers;
  RefPool<MemoryBlock> memory;
};

}  // namespace hostsim
