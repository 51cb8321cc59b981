#include <atomic>

#include "render/platform/library_lifetime.h"
#include "render/platform/windows/library_unloading.h"

namespace {

std::atomic<bool> gUnloading{false};

}  // namespace

// Called by the library's entry point (effect/platform/windows/library_entry.cpp) at unload only.
void MarkLibraryUnloading() { gUnloading = true; }

bool LibraryUnloading() { return gUnloading; }
