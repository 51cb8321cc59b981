// The process's allocator on Linux: glibc's, told to keep freed memory for the next frame.
#include <malloc.h>

#include "hostsim/platform/process_allocator.h"

namespace hostsim {

void SetUpProcessAllocator() {
  // Large blocks would otherwise be mapped afresh and unmapped on every free.
  mallopt(M_MMAP_MAX, 0);
  // Keep up to this much free memory at the top of the heap between frames. A frame's blocks do not
  // fit back into the holes the last one left in the same order, so the top grows and shrinks; with
  // less kept, it was given back and faulted in again every few frames.
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  // Grow heaps in large steps and keep a freed thread heap while it is within this of being
  // used again; pages not touched cost nothing.
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
  // One heap for every thread: a frame's targets are made on a render thread and the driver's own
  // blocks on its threads, and each heap kept its own freed frame (about 50 MB more at the peak of
  // a 1080p render). The blocks that outlive a frame are small now, so one heap no longer grows
  // with the number of frames.
  mallopt(M_ARENA_MAX, 1);
}

}  // namespace hostsim
