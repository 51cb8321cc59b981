#include <atomic>

#include "render/platform/library_lifetime.h"

namespace {

std::atomic<bool> gUnloading{false};

// A finaliser of the library's own, placed after the C runtime's in the library's finaliser array,
// which runs last to first. dlclose runs the array, and the static destructors from the runtime's
// entry: this runs before them. exit() runs the static destructors first, as exit handlers
// registered after the one that runs every library's finalisers: this runs after them.
__attribute__((destructor)) void MarkUnloading() { gUnloading = true; }

}  // namespace

bool LibraryUnloading() { return gUnloading; }
