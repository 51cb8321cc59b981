// The library's process-wide objects. They live from library load to unload; all are defined in
// one file so that they come into being in this order and go away in reverse.
#pragma once

#include <mutex>
#include <string>

extern const std::string ScaleTextureScript;
extern const std::string TextTextureScript;
extern const std::string GlyphTextureScript;

// Held for the whole smart-render command, so that renders never overlap. Recursive: a render
// that re-enters the effect on the same thread does not block itself.
extern std::recursive_mutex RenderMutex;

// The render threads' GL states come into being on the first render (render/thread_gl_state.cpp),
// after these, and so go away before them at unload.
