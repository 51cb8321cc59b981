// What the tests look at in the system from outside the effect, one implementation per platform
// (tests/platform/): the effect's library still loaded, the GL context current on a thread, and
// who may destroy a window.
#pragma once

// Whether the library at `path` is loaded in this process.
bool LibraryLoaded(const char* path);

// The GL context current on the calling thread, or null.
const void* CurrentGLContext();

// True where only the thread that made a window may destroy it (Windows): the effect's set-down
// then leaves another thread's hidden window and context to that thread's next render or its end.
bool WindowsStayWithTheirThreads();
