// Each host render thread renders in a GL context of its own, made with its ten programs on the
// thread's first render (only while the global context exists) and destroyed at the thread's end
// or at library unload, whichever comes first.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "render/platform/thread_key.h"
#include "render/program_set.h"
#include "sdk/pf_effect.h"

struct GLContextRecord;

struct ThreadGLState {
  GLContextRecord* contextRecord = nullptr;  // null when the creation failed; never tried again
  ProgramSet programs;                       // all 0 without a context
};

// The calling thread's state, found through the thread key; null until EnsureThreadGLState gives
// it one, then never replaced.
ThreadGLState* CurrentThreadGLState();

// Guards the creation and destruction of thread states; lives as long as the library.
std::mutex& ThreadGLStateMutex();

// Makes the calling thread's context current, first creating its state when it has none and
// in_data's global data holds the global context.
void EnsureThreadGLState(PF_InData* in_data);

// The state a pass may draw with after EnsureThreadGLState, or null: without one the pass
// returns PF_Err_INTERNAL_STRUCT_DAMAGED at once.
ThreadGLState* UsableThreadGLState();

// Leaves no context current on the calling thread after a render, so that unload can make any
// thread's context current on the unloading thread to delete its programs.
void ReleaseThreadGLContext();

// Lends the calling thread `state` as its own without registering it (tests that hand a pass a
// context of theirs); returns what was there. The lender takes it back before the thread ends.
ThreadGLState* LendThreadGLState(ThreadGLState* state);

// Every live thread state, whatever thread it belongs to. The one instance is ThreadGLStates,
// below. A thread's end destroys its own state through
// the thread key; unload destroys every state still alive, so that a host that keeps its render
// threads across unload and reload loses no context, window or program. No thread_local
// destructor is used: glibc keeps a library mapped while any thread holding one lives, so the
// host's unload would not unload.
class ThreadGLStateRegistry {
 public:
  ThreadGLStateRegistry();
  ~ThreadGLStateRegistry();
  ThreadGLStateRegistry(const ThreadGLStateRegistry&) = delete;
  ThreadGLStateRegistry& operator=(const ThreadGLStateRegistry&) = delete;

  std::mutex& mutex() { return mutex_; }
  ThreadGLState* Current() const { return static_cast<ThreadGLState*>(ThreadKeyValue(key_)); }
  ThreadGLState* Lend(ThreadGLState* state);
  // Makes state the calling thread's and registers it; false (nothing kept) without a key.
  // Needs the mutex held.
  bool Adopt(ThreadGLState* state);
  // Destroys state when it is still registered. Needs the mutex held.
  void Destroy(ThreadGLState* state);
  // At a thread's end, with the state its slot held.
  void ThreadEnded(ThreadGLState* state);

 private:
  ThreadKey key_;
  std::mutex mutex_;
  std::vector<ThreadGLState*> states_;
  // Thread ends that have entered ThreadEnded; unload waits until they are out of it.
  std::atomic<int> ending_{0};
};

// The one registry. It is defined among the library's process-wide objects
// (effect/process_objects.cpp), which come into being in one order and go away in reverse.
extern ThreadGLStateRegistry ThreadGLStates;
