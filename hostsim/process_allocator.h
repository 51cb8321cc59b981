// The stand-in host's choice of how the process reuses freed memory.
#pragma once

namespace hostsim {

// Has the C library keep freed memory for the next frame instead of returning it to the system:
// every frame makes and frees render targets of hundreds of megabytes (inside the GL driver), and
// fresh pages cost a page fault each plus the kernel's zeroing. Threads keep their own arenas: with
// one arena shared by every thread, long-lived blocks (thumbnails) land between a frame's freed
// ones and the heap grows with the number of frames.
// Call once at the start of main, before any thread starts.
void SetUpProcessAllocator();

}  // namespace hostsim
