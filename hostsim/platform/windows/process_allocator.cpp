// The process's allocator on Windows: its heap keeps freed blocks for reuse by itself and has no
// such settings.
#include "hostsim/platform/process_allocator.h"

namespace hostsim {

void SetUpProcessAllocator() {}

}  // namespace hostsim
