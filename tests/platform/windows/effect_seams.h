// The Windows seams of tests/platform/effect_seams.h, and one more: a pause at a thread's end.
#pragma once

#include <chrono>

// From now on the effect's calls that hand a thread's reference to the library on to the system's
// thread pool, at that thread's end, pause the thread for `pause` once the call has returned.
void PauseAfterHandingOnTheLibrary(std::chrono::milliseconds pause);

struct HandOnSeen {
  int handOns = 0;                // calls paused
  int givenBackWhileRunning = 0;  // of those, the ones during which the reference was given back
};
HandOnSeen HandOnsSeen();
