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

// ThreadGLStates, every live per-thread GL state, is declared with the per-thread GL state
// (render/thread_gl_state.h) and defined last here: it destroys them all at unload, before
// RenderMutex goes.
