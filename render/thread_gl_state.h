// Each host render thread renders in a GL context of its own, made with its ten programs on the
// thread's first render (only while the global context exists) and destroyed at the thread's exit.
#pragma once

#include <mutex>

#include "render/program_set.h"
#include "sdk/pf_effect.h"

struct GLContextRecord;

struct ThreadGLState {
  GLContextRecord* contextRecord = nullptr;  // null when the creation failed; never tried again
  ProgramSet programs;                       // all 0 without a context
};

// The calling thread's state; null until EnsureThreadGLState gives it one, then never replaced.
extern thread_local ThreadGLState* CurrentThreadGLState;

// Guards the creation of thread states; made on first use, destroyed at library unload.
std::mutex& ThreadGLStateMutex();

// Makes the calling thread's context current, first creating its state when it has none and
// in_data's global data holds the global context.
void EnsureThreadGLState(PF_InData* in_data);

// The state a pass may draw with after EnsureThreadGLState, or null: without one the pass
// returns PF_Err_INTERNAL_STRUCT_DAMAGED at once.
ThreadGLState* UsableThreadGLState();

// Deletes the thread's programs and context; runs at the exit of every thread that got a state.
void DestroyThreadGLState();
