// The effect's own OpenGL contexts, each on a hidden window of its own: creation, destruction,
// capture of the caller's context, the validity test and make-current. One interface, one
// implementation per system (render/platform/linux/, render/platform/windows/).
#pragma once

// NativeWindow, NativeGLContext and NativeDeviceContext: the system's handles, from
// render/platform/<system>/native_gl_types.h (the build puts that folder on the include path).
#include "native_gl_types.h"

// Fields are set by CreateGLContext or CaptureCurrentGLContext and cleared by DestroyGLContext.
struct GLContextRecord {
  NativeWindow window{};                // the hidden window; none in a captured record
  NativeGLContext glContext{};          // none when empty
  NativeDeviceContext deviceContext{};  // where glContext is made current
  // A created record opened its own connection to the display; a captured one did not. Windows
  // has no connection to open.
  bool ownsDisplay = false;
  // Windows: the library's thread that made the window and destroys it; none when the creator did.
  void* windowThread = nullptr;
};

// attributes: a 0-terminated list of (name, value) pairs replacing the 4.1 list for the first try.
// Returns a new record whose context is current on the calling thread, or null after printing why.
GLContextRecord* CreateGLContext(const GLContextRecord* share, const int* attributes);

// As CreateGLContext, for a context that a thread other than its creator may destroy (the global
// context: a host may send set-down from another thread than set-up). On Windows its window is made,
// kept and destroyed by a thread of the library's own; on X any thread may destroy a window.
GLContextRecord* CreateGLContextForAnyThread(const GLContextRecord* share, const int* attributes);

// Releases the context, device context and window; the record stays allocated, emptied.
void DestroyGLContext(GLContextRecord* record);

// Whether the calling thread may destroy the record: any thread on X; on Windows only the thread
// that made its window, as the system refuses to destroy another thread's window.
bool GLContextDestroyableHere(const GLContextRecord* record);

// A new record holding whatever context is current on the calling thread (possibly none).
GLContextRecord* CaptureCurrentGLContext();

bool IsGLContextValid(const GLContextRecord* record);

// Makes the record's context current; null or an empty record makes no context current. False,
// after printing why, when the system refused.
bool MakeGLContextCurrent(const GLContextRecord* record);
