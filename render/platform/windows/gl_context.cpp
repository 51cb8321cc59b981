// GL contexts on Windows: a hidden window of a registered class carries each context's device
// context; a temporary legacy context loads the WGL entry points for the core-profile request.
#include <windows.h>

#include <GL/glew.h>
#include <GL/wglew.h>

#include <cstdio>

#include "render/platform/gl_context.h"
#include "render/platform/windows/gl_context_record.h"

namespace {

constexpr const char kWindowClassName[] = "ZT_NbrGL_OpenGL_Win_ClassALT";
constexpr const char kWindowTitle[] = "OpenGL-using FBOs in AE";
constexpr int kWindowSize = 50;

constexpr int kDefaultAttributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 4, WGL_CONTEXT_MINOR_VERSION_ARB, 1,
                                      WGL_CONTEXT_FLAGS_ARB, WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
                                      WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
constexpr int kFallbackAttributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 3, WGL_CONTEXT_MINOR_VERSION_ARB, 2,
                                       WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};

bool RegisterWindowClass() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = nullptr;
  windowClass.hIcon = nullptr;
  windowClass.hIconSm = nullptr;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kWindowClassName;
  // Every context registers the class; one that is already there is fine.
  return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

PIXELFORMATDESCRIPTOR PixelFormatRequest() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);  // 40
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// The hidden window a context is made current on, and its device context.
struct Surface {
  HWND window = nullptr;
  HDC deviceContext = nullptr;
  HANDLE windowThread = nullptr;  // the thread that keeps them, when not the caller
};

HWND MakeHiddenWindow() {
  if (!RegisterWindowClass()) {
    std::printf("Can't Register Window Class\n");
    return nullptr;
  }
  HWND window = CreateWindowExA(0, kWindowClassName, kWindowTitle, 0, 0, 0, kWindowSize, kWindowSize, nullptr,
                                nullptr, nullptr, nullptr);
  if (!window) std::printf("Window Creation Failed\n");
  return window;
}

bool MakeSurfaceHere(Surface& surface) {
  surface.window = MakeHiddenWindow();
  if (!surface.window) return false;
  surface.deviceContext = GetDC(surface.window);
  if (surface.deviceContext) return true;
  std::printf("Cannot create Drawing Context.\n");
  DestroyWindow(surface.window);
  surface.window = nullptr;
  return false;
}

// What a window thread is handed: the library's reference it holds, and where it says what it made.
struct WindowThreadStart {
  HMODULE library = nullptr;
  HANDLE made = nullptr;  // set once the surface is made, or not
  Surface surface;
};

// Makes the surface, then reads its messages until asked to quit (WM_QUIT), and destroys it: only
// this thread may. The thread holds a reference to the library, given back as it ends, so that a
// host that unloads without set-down has the library stay rather than this thread run code that
// is gone.
DWORD WINAPI KeepSurface(void* param) {
  auto* start = static_cast<WindowThreadStart*>(param);
  const HMODULE library = start->library;
  Surface surface;
  const bool made = MakeSurfaceHere(surface);
  start->surface = surface;
  SetEvent(start->made);  // start belongs to the creator from here on
  if (made) {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    ReleaseDC(surface.window, surface.deviceContext);
    DestroyWindow(surface.window);
  }
  FreeLibraryAndExitThread(library, 0);
}

// Has the window thread destroy the surface and waits until it has gone.
void EndWindowThread(HANDLE thread) {
  PostThreadMessageA(GetThreadId(thread), WM_QUIT, 0, 0);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

bool MakeSurfaceOnWindowThread(Surface& surface) {
  WindowThreadStart start;
  start.made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!start.made) return false;
  HANDLE thread = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&KeepSurface),
                         &start.library)) {
    thread = CreateThread(nullptr, 0, &KeepSurface, &start, 0, nullptr);
    if (!thread) FreeLibrary(start.library);
  }
  if (!thread) {
    CloseHandle(start.made);
    std::printf("Window Creation Failed\n");
    return false;
  }
  WaitForSingleObject(start.made, INFINITE);
  CloseHandle(start.made);
  if (!start.surface.window) {
    EndWindowThread(thread);
    return false;
  }
  surface = start.surface;
  surface.windowThread = thread;
  return true;
}

void ReleaseSurface(Surface& surface) {
  if (surface.windowThread) {
    EndWindowThread(surface.windowThread);
  } else {
    if (surface.deviceContext) ReleaseDC(surface.window, surface.deviceContext);
    if (surface.window) DestroyWindow(surface.window);
  }
  surface = {};
}

// Makes the context on the surface, which it takes: kept in the record, or released on failure.
GLContextRecord* CreateGLContextOn(Surface surface, const GLContextRecord* share, const int* attributes) {
  HDC deviceContext = surface.deviceContext;
  const PIXELFORMATDESCRIPTOR pfd = PixelFormatRequest();
  int pixelFormat = ChoosePixelFormat(deviceContext, &pfd);
  SetPixelFormat(deviceContext, pixelFormat, &pfd);

  // What this creation made, released when it gives up.
  auto giveUp = [&](HGLRC temporary) {
    if (temporary) {
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(temporary);
    }
    ReleaseSurface(surface);
    return static_cast<GLContextRecord*>(nullptr);
  };

  HGLRC temporary = wglCreateContext(deviceContext);
  if (!temporary) {
    std::printf("Cannot create OPENGL Context.\n");
    return giveUp(nullptr);
  }
  if (!wglMakeCurrent(deviceContext, temporary)) {
    std::printf("Cannot Make Temp Context Current.\n");
    return giveUp(temporary);
  }
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) {
    std::printf("Glew isn't initialized.\n");
    return giveUp(temporary);
  }
  if (!wglCreateContextAttribsARB) {
    std::printf("WGL Create Context Attrib isn't supported.\n");
    return giveUp(temporary);
  }

  auto* record = new GLContextRecord;
  record->window = surface.window;
  record->deviceContext = deviceContext;
  record->windowThread = surface.windowThread;
  HGLRC shareContext = share ? share->glContext : nullptr;
  record->glContext =
      wglCreateContextAttribsARB(deviceContext, shareContext, attributes ? attributes : kDefaultAttributes);
  if (!record->glContext) record->glContext = wglCreateContextAttribsARB(deviceContext, shareContext, kFallbackAttributes);

  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(temporary);
  if (!record->glContext) {
    delete record;
    std::printf("OpenGL 4.1/3.2 Ctx can't be initialized.\n");
    return giveUp(nullptr);
  }

  wglMakeCurrent(deviceContext, record->glContext);
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) {
    std::printf("Core Profile Glew isn't initialized.\n");
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(record->glContext);
    delete record;
    return giveUp(nullptr);
  }
  // The loader probes with calls a core context refuses; their error is not the caller's.
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
  return record;
}

}  // namespace

GLContextRecord* CreateGLContext(const GLContextRecord* share, const int* attributes) {
  Surface surface;
  return MakeSurfaceHere(surface) ? CreateGLContextOn(surface, share, attributes) : nullptr;
}

GLContextRecord* CreateGLContextForAnyThread(const GLContextRecord* share, const int* attributes) {
  Surface surface;
  return MakeSurfaceOnWindowThread(surface) ? CreateGLContextOn(surface, share, attributes) : nullptr;
}

void DestroyGLContext(GLContextRecord* record) {
  if (!record) return;
  if (record->glContext) {
    wglMakeCurrent(nullptr, nullptr);
    if (!wglDeleteContext(record->glContext)) std::printf("GL Context Destruction Failed\n");
    record->glContext = nullptr;
  }
  Surface surface{record->window, record->deviceContext, static_cast<HANDLE>(record->windowThread)};
  ReleaseSurface(surface);
  record->window = nullptr;
  record->deviceContext = nullptr;
  record->windowThread = nullptr;
  // Fails while another context's window still uses the class, which creation accepts.
  UnregisterClassA(kWindowClassName, nullptr);
}

void DeleteGLContextRecord(GLContextRecord* record) { delete record; }

GLContextRecord* CaptureCurrentGLContext() {
  auto* record = new GLContextRecord;
  record->glContext = wglGetCurrentContext();
  record->deviceContext = wglGetCurrentDC();
  return record;
}

bool IsGLContextValid(const GLContextRecord* record) { return record && record->glContext; }

bool GLContextDestroyableHere(const GLContextRecord* record) {
  return !record || !record->window || record->windowThread || GetWindowThreadProcessId(record->window, nullptr) == GetCurrentThreadId();
}

bool MakeGLContextCurrent(const GLContextRecord* record) {
  if (!record || !record->glContext) {
    // Wine refuses to release when nothing is current (ERROR_INVALID_HANDLE), as restoring a host
    // that had no context does; there is nothing to release then.
    if (!wglGetCurrentContext()) return true;
    if (wglMakeCurrent(nullptr, nullptr)) return true;
    std::printf("Cannot Set OpenGL Context\n");
    return false;
  }
  if (wglMakeCurrent(record->deviceContext, record->glContext)) return true;
  std::printf("Cannot Set OpenGL Context\n");
  return false;
}
