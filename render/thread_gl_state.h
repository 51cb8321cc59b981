// Each host render thread renders in a GL context of its own, made with its ten programs on the
// thread's first render (only while the global context exists) and destroyed at the thread's end,
// or earlier by global set-down, which takes every thread's context with it where the platform
// lets one thread destroy another's window.
#pragma once

#include "render/program_set.h"
#include "sdk/pf_effect.h"

struct GLContextRecord;

struct ThreadGLState {
  GLContextRecord* contextRecord = nullptr;  // null when the creation failed; never tried again
  ProgramSet programs;                       // all 0 without a context
  // Set-down retired the state; the thread's next render destroys what is left of it and makes a
  // new context, as on a first render.
  bool retired = false;
};

// The calling thread's state, found through the thread key; null until EnsureThreadGLState gives
// it one, then never replaced.
ThreadGLState* CurrentThreadGLState();

// What EnsureThreadGLState found: the effect's own answer, kept apart from the host's error
// codes, which a host call in a pass may return as well.
enum class ThreadGL {
  THREAD_GL_READY,      // the thread's context is current: draw with CurrentThreadGLState()
  THREAD_GL_NONE,       // no global context: GL is not to be had, the frame stays cleared, the host is not told
  THREAD_GL_UNUSABLE,   // GL exists but this thread's context is missing or cannot be made current:
                        // no context is current, and the frame is an error the host must see
};

// Makes the calling thread's context current, first creating its state when it has none and
// in_data's global data holds the global context. A program that failed to build leaves 0 in
// its slot and the set is used as it is. A new state is made whole before the thread's key names
// it: memory that runs out on the way (std::bad_alloc passes on) leaves the thread without a
// state, to try again at its next render.
ThreadGL EnsureThreadGLState(PF_InData* in_data);

// The calling thread's state when it holds a context, else null.
ThreadGLState* UsableThreadGLState();

// Leaves no context current on the calling thread after a render, however the render ends: set-down
// and unload make each render thread's context current on the thread that runs them, to delete its
// programs and destroy it, which a context still current on its render thread would not allow.
void ReleaseThreadGLContext();

// Calls ReleaseThreadGLContext when it goes.
class ScopedThreadGLRelease {
 public:
  ScopedThreadGLRelease() = default;
  ~ScopedThreadGLRelease() { ReleaseThreadGLContext(); }
  ScopedThreadGLRelease(const ScopedThreadGLRelease&) = delete;
  ScopedThreadGLRelease& operator=(const ScopedThreadGLRelease&) = delete;
};

// Retires every thread's state: each thread's next render starts afresh. Its context, programs and
// window are destroyed here, or, where only their own thread may destroy them (Windows), by that
// thread on its next render or at its end. Called by global set-down, when no render runs.
void RetireEveryThreadGLState();
