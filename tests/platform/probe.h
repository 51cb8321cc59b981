// What the tests look at in the system from outside the effect, one implementation per platform
// (tests/platform/): the effect's library still loaded, the GL context current on a thread,
// who may destroy a window, how long a file's name may be, and the page faults taken.
#pragma once

#include <cstddef>
#include <string>

// Whether the library at `path` is loaded in this process.
bool LibraryLoaded(const char* path);

// The GL context current on the calling thread, or null.
const void* CurrentGLContext();

// True where only the thread that made a window may destroy it (Windows): the effect's set-down
// then leaves another thread's hidden window and context to that thread's next render or its end.
bool WindowsStayWithTheirThreads();

// What the effect's library has got from the system and given back since counting began.
struct SystemObjectCounts {
  long deviceContextsGot = 0, deviceContextsReleased = 0;
  long glContextsMade = 0, glContextsDeleted = 0;
};

// Starts counting on the first call (Windows, at the library's imports) and gives the counts so
// far; false where nothing is counted (Linux, where the windows' count tells).
bool CountEffectSystemObjects(SystemObjectCounts* counts);

// The lowest free index of each kind of thread-local slot that the system hands out, lowest first
// (Windows: TLS, then fiber-local; Linux: pthread keys, and 0): a slot that is taken and never given
// back moves one of them.
struct FirstFreeThreadSlots {
  long first = 0, second = 0;
  bool operator==(const FirstFreeThreadSlots&) const = default;
};
FirstFreeThreadSlots FindFirstFreeThreadSlots();

// The longest name a file of the folder can have, as the system says.
std::size_t LongestFileName(const std::string& folder);

// The page faults this process has taken so far, soft and hard, as the system counts them.
long PageFaults();
