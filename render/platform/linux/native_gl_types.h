// The GLX handles behind render/platform/gl_context.h.
#pragma once

struct _XDisplay;
struct __GLXcontextRec;

// On X the device context is the connection plus the drawable a context is made current on.
struct NativeDeviceContext {
  _XDisplay* display = nullptr;
  unsigned long drawable = 0;
  explicit operator bool() const { return display != nullptr; }
};
using NativeWindow = unsigned long;  // X window id, 0 for none
using NativeGLContext = __GLXcontextRec*;
