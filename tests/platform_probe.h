// What the tests look at in the system from outside the effect, one implementation per platform
// (tests/platform/): the effect's library still loaded, and the GL context current on a thread.
#pragma once

// Whether the library at `path` is loaded in this process.
bool LibraryLoaded(const char* path);

// The GL context current on the calling thread, or null.
const void* CurrentGLContext();
