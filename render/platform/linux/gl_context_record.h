// The context record of render/platform/gl_context.h on X, read by the Linux code alone.
#pragma once

struct _XDisplay;
struct __GLXcontextRec;

// Fields are set by CreateGLContext or CaptureCurrentGLContext and cleared by DestroyGLContext.
struct GLContextRecord {
  unsigned long window = 0;              // the unmapped window's X id; none in a captured record
  __GLXcontextRec* glContext = nullptr;  // none when empty
  // The connection, and the drawable on it, where glContext is made current.
  _XDisplay* display = nullptr;
  unsigned long drawable = 0;
  // A created record opened its own connection; a captured one did not.
  bool ownsDisplay = false;
};
