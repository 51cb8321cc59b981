// The context record of render/platform/gl_context.h on Windows, read by the Windows code alone.
#pragma once

struct HWND__;
struct HDC__;
struct HGLRC__;

// Fields are set by CreateGLContext or CaptureCurrentGLContext and cleared by DestroyGLContext.
struct GLContextRecord {
  HWND__* window = nullptr;        // the hidden window; none in a captured record
  HGLRC__* glContext = nullptr;    // none when empty
  HDC__* deviceContext = nullptr;  // where glContext is made current
  // The library's thread that made the window and destroys it; none when the creator did.
  void* windowThread = nullptr;
};
