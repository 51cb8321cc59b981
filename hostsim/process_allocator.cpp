#include "hostsim/process_allocator.h"

#include <malloc.h>

namespace hostsim {

void SetUpProcessAllocator() {
  // Large blocks would otherwise be mapped afresh and unmapped on every free.
  mallopt(M_MMAP_MAX, 0);
  // Keep up to this much free memory at the top of the heap; one 1080p frame frees about 250 MB.
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_TOP_PAD, 16 * 1024 * 1024);
  mallopt(M_ARENA_MAX, 1);
}

}  // namespace hostsim
