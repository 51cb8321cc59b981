// Each host render thread renders in a GL context of its own, made with its ten programs on the
// thread's first render (only while the global context exists) and destroyed at the thread's exit.
#pragma once

#include <pthread.h>

#include <mutex>

#include "render/program_set.h"
#include "sdk/pf_effect.h"

struct GLContextRecord;

struct ThreadGLState {
  GLContextRecord* contextRecord = nullptr;  // null when the creation failed; never tried again
  ProgramSet programs;                       // all 0 without a context
};

// The calling thread's state; null until EnsureThreadGLState gives it one, then never replaced.
// Trivially destructible on purpose: see ThreadGLStateExit. Initial-exec keeps it out of dynamic
// TLS: the leak checker crashes walking an unloaded library's dynamic TLS block.
extern thread_local ThreadGLState* CurrentThreadGLState __attribute__((tls_model("initial-exec")));

// Guards the creation of thread states; made on first use, destroyed at library unload.
std::mutex& ThreadGLStateMutex();

// Makes the calling thread's context current, first creating its state when it has none and
// in_data's global data holds the global context.
void EnsureThreadGLState(PF_InData* in_data);

// The state a pass may draw with after EnsureThreadGLState, or null: without one the pass
// returns PF_Err_INTERNAL_STRUCT_DAMAGED at once.
ThreadGLState* UsableThreadGLState();

// Deletes the calling thread's programs and context. Runs at the exit of every thread that got a
// state, and at unload on the thread that unloads the library.
void DestroyThreadGLState();

// Runs DestroyThreadGLState at thread exit through a pthread key, not a thread_local destructor:
// glibc keeps a library mapped for as long as any thread holding such a destructor lives, so the
// host's unload would not unload and the next load would find the old threads' contexts. The one
// instance lives among the process-wide objects (host/process_objects.h). Its destructor, at
// unload, destroys the unloading thread's state and deletes the key, so that no later thread
// exit calls into the unloaded library; a thread still alive then keeps its context.
class ThreadGLStateExit {
 public:
  ThreadGLStateExit();
  ~ThreadGLStateExit();
  ThreadGLStateExit(const ThreadGLStateExit&) = delete;
  ThreadGLStateExit& operator=(const ThreadGLStateExit&) = delete;

  // Has the calling thread's exit destroy its state.
  void Arm(ThreadGLState* state) const;

 private:
  pthread_key_t key_{};
  bool made_ = false;
};
