#include <atomic>

#include "render/platform/library_lifetime.h"

namespace {

std::atomic<bool> gUnloading{false};

}  // namespace

// Called by the library's entry point (effect/platform/library_entry_win.cpp) at unload only.
void MarkLibraryUnloading() { gUnloading = true; }

bool LibraryUnloading() { return gUnloading; }
