// The stand-in host's choice of how the process reuses freed memory.
#pragma once

namespace hostsim {

// Has the C library keep freed memory for the next frame instead of returning it to the system:
// every frame makes and frees render targets of hundreds of megabytes (inside the GL driver), and
// fresh pages cost a page fault each plus the kernel's zeroing. Every thread shares one arena, so
// that a frame's freed memory serves the next frame whichever thread renders it.
// Call once at the start of main, before any thread starts.
void SetUpProcessAllocator();

}  // namespace hostsim
