// The WGL handles behind render/platform/gl_context.h.
#pragma once

struct HWND__;
struct HDC__;
struct HGLRC__;

using NativeWindow = HWND__*;
using NativeGLContext = HGLRC__*;
using NativeDeviceContext = HDC__*;
