// The effect's own OpenGL contexts, each on a hidden window of its own: creation, destruction,
// capture of the caller's context, the validity test and make-current. One interface, one
// implementation per platform (wgl/ on Windows, glx/ on Linux).
#pragma once

#if defined(_WIN32)
struct HWND__;
struct HDC__;
struct HGLRC__;
#else
struct _XDisplay;
struct __GLXcontextRec;
#endif

#if defined(_WIN32)
using NativeWindow = HWND__*;
using NativeGLContext = HGLRC__*;
using NativeDeviceContext = HDC__*;
#else
// On X the device context is the connection plus the drawable a context is made current on.
struct NativeDeviceContext {
  _XDisplay* display = nullptr;
  unsigned long drawable = 0;
  explicit operator bool() const { return display != nullptr; }
};
using NativeWindow = unsigned long;  // X window id, 0 for none
using NativeGLContext = __GLXcontextRec*;
#endif

// Fields are set by CreateGLContext or CaptureCurrentGLContext and cleared by DestroyGLContext.
struct GLContextRecord {
  NativeWindow window{};                // the hidden window; none in a captured record
  NativeGLContext glContext{};          // none when empty
  NativeDeviceContext deviceContext{};  // where glContext is made current
#if defined(_WIN32)
  void* windowThread = nullptr;  // the library's thread that made the window and destroys it; none when the creator did
#else
  bool ownsDisplay = false;  // a created record opened its own X connection; a captured one did not
#endif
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
