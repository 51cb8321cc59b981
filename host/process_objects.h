// The library's process-wide objects. They live from library load to unload; all are defined in
// one file so that they come into being in this order and go away in reverse.
#pragma once

#include <mutex>
#include <string>

#include "render/thread_gl_state.h"

extern const std::string ScaleTextureScript;
extern const std::string TextTextureScript;
extern const std::string GlyphTextureScript;

// Held for the whole smart-render command, so that renders never overlap. Recursive: a render
// that re-enters the effect on the same thread does not block itself.
extern std::recursive_mutex RenderMutex;

// Has every thread's GL state destroyed when that thread ends, and the unloading thread's at
// unload. ThreadGLStateMutex and the thread-local CurrentThreadGLState live with the per-thread
// GL state (render/thread_gl_state.h): the mutex comes into being on the first render that asks
// for it and goes away before RenderMutex.
extern ThreadGLStateExit ThreadGLStateExitHook;
