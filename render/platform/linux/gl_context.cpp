// GL contexts on X (Linux): an unmapped window on the effect's own X connection stands in for the
// hidden window, and the creation follows the Windows sequence step for step with its messages.
#include <GL/glew.h>
#include <GL/glxew.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "render/platform/gl_context.h"
#include "render/platform/linux/gl_context_record.h"
#include "render/platform/linux/x_error_trap.h"

// GLEW turns this GLX 1.2 call into a pointer that is null before the first glewInit, but the
// caller's context is captured before any; the library exports it directly.
#undef glXGetCurrentDisplay
extern "C" Display* glXGetCurrentDisplay(void);

namespace {

constexpr const char kWindowTitle[] = "OpenGL-using FBOs in AE";
constexpr int kWindowSize = 50;

// The 4.1 forward-compatible core list, then the 3.2 core list (same values as the WGL lists).
constexpr int kDefaultAttributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 4, GLX_CONTEXT_MINOR_VERSION_ARB, 1,
                                      GLX_CONTEXT_FLAGS_ARB, GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
                                      GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
constexpr int kFallbackAttributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2,
                                       GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, 0};

// What a creation has made so far on its own connection, every request of it under the
// connection's error trap; released when the creation gives up.
struct Partial {
  Display* display;
  XErrorTrap trap;
  Window window = 0;
  Colormap colormap = 0;
  XVisualInfo* visual = nullptr;
  GLXContext temporary = nullptr;
  bool kept = false;  // the record has taken the connection, window and colormap

  explicit Partial(Display* d) : display(d), trap(d) {}
  Partial(const Partial&) = delete;
  Partial& operator=(const Partial&) = delete;
  ~Partial() {
    if (visual) XFree(visual);
    if (kept) return;
    if (temporary) {
      glXMakeCurrent(display, None, nullptr);
      glXDestroyContext(display, temporary);
    }
    if (window) XDestroyWindow(display, window);
    if (colormap) XFreeColormap(display, colormap);
    trap.CloseDisplay();
  }
};

bool OpenWindow(Partial& p) {
  // The pixel format request: RGBA, double-buffered, 8 depth bits, no alpha, stencil or accumulation.
  int visualAttributes[] = {GLX_RGBA,       GLX_DOUBLEBUFFER, GLX_RED_SIZE,   8, GLX_GREEN_SIZE, 8,
                            GLX_BLUE_SIZE, 8,                GLX_DEPTH_SIZE, 8, None};
  p.visual = glXChooseVisual(p.display, DefaultScreen(p.display), visualAttributes);
  if (!p.visual) return false;
  Window root = RootWindow(p.display, p.visual->screen);
  p.colormap = XCreateColormap(p.display, root, p.visual->visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = p.colormap;
  attributes.border_pixel = 0;
  p.window = XCreateWindow(p.display, root, 0, 0, kWindowSize, kWindowSize, 0, p.visual->depth, InputOutput,
                           p.visual->visual, CWColormap | CWBorderPixel, &attributes);
  if (!p.window) return false;
  XStoreName(p.display, p.window, kWindowTitle);  // never mapped: it only carries the context
  // Tells which process a hidden window belongs to when several share one display.
  const long pid = static_cast<long>(getpid());
  XChangeProperty(p.display, p.window, XInternAtom(p.display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  return !p.trap.Refused();
}

// glXCreateContextAttribsARB takes a frame-buffer configuration; use the one of the window's visual.
GLXFBConfig ConfigOfVisual(Display* display, const XVisualInfo* visual) {
  if (!glXGetFBConfigs || !glXGetFBConfigAttrib) return nullptr;  // GLX before 1.3
  int count = 0;
  GLXFBConfig* configs = glXGetFBConfigs(display, visual->screen, &count);
  GLXFBConfig found = nullptr;
  for (int i = 0; configs && i < count && !found; ++i) {
    int id = 0;
    if (glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &id) == Success &&
        static_cast<VisualID>(id) == visual->visualid)
      found = configs[i];
  }
  if (configs) XFree(configs);
  return found;
}

// A list the driver refuses is an X error as well as a null context.
GLXContext CreateCoreContext(Partial& p, GLXFBConfig config, GLXContext share, const int* attributes) {
  if (!config) return nullptr;
  GLXContext context = glXCreateContextAttribsARB(p.display, config, share, True, attributes);
  if (!p.trap.Refused()) return context;
  if (context) glXDestroyContext(p.display, context);
  return nullptr;
}

}  // namespace

GLContextRecord* CreateGLContext(const GLContextRecord* share, const int* attributes) {
  // First, so that running out of memory leaves no context made and current.
  auto record = std::make_unique<GLContextRecord>();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::printf("Window Creation Failed\n");
    return nullptr;
  }
  Partial p(display);
  // X has no window classes to register: the window is all there is.
  if (!OpenWindow(p)) {
    std::printf("Window Creation Failed\n");
    return nullptr;
  }
  p.temporary = glXCreateContext(p.display, p.visual, nullptr, True);
  // A server that will not make it (one that allows no indirect rendering, where the driver could
  // not be loaded) answers with an error, which may come after the call has returned a context.
  if (!p.temporary || p.trap.Refused()) {
    std::printf("Cannot create OPENGL Context.\n");
    return nullptr;
  }
  if (!glXMakeCurrent(p.display, p.window, p.temporary)) {
    std::printf("Cannot Make Temp Context Current.\n");
    return nullptr;
  }
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) {
    std::printf("Glew isn't initialized.\n");
    return nullptr;
  }
  if (!glXCreateContextAttribsARB) {
    std::printf("WGL Create Context Attrib isn't supported.\n");
    return nullptr;
  }

  GLXFBConfig config = ConfigOfVisual(p.display, p.visual);
  GLXContext shareContext = share ? share->glContext : nullptr;
  GLXContext context = CreateCoreContext(p, config, shareContext, attributes ? attributes : kDefaultAttributes);
  if (!context) context = CreateCoreContext(p, config, shareContext, kFallbackAttributes);

  glXMakeCurrent(p.display, None, nullptr);
  glXDestroyContext(p.display, p.temporary);
  p.temporary = nullptr;
  if (!context) {
    std::printf("OpenGL 4.1/3.2 Ctx can't be initialized.\n");
    return nullptr;
  }

  glXMakeCurrent(p.display, p.window, context);
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) {
    std::printf("Core Profile Glew isn't initialized.\n");
    glXMakeCurrent(p.display, None, nullptr);
    glXDestroyContext(p.display, context);
    return nullptr;
  }
  // The loader probes with calls a core context refuses; their error is not the caller's.
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }

  record->window = p.window;
  record->glContext = context;
  record->display = p.display;
  record->drawable = p.window;
  record->ownsDisplay = true;
  p.kept = true;
  return record.release();
}

// X windows belong to no thread.
GLContextRecord* CreateGLContextForAnyThread(const GLContextRecord* share, const int* attributes) {
  return CreateGLContext(share, attributes);
}

void DestroyGLContext(GLContextRecord* record) {
  if (!record) return;
  if (Display* display = record->display) {
    XErrorTrap trap(display);
    if (record->glContext) {
      glXMakeCurrent(display, None, nullptr);
      glXDestroyContext(display, record->glContext);
    }
    if (record->window) XDestroyWindow(display, record->window);
    if (record->ownsDisplay) trap.CloseDisplay();  // frees the colormap with it
  } else if (record->glContext) {
    std::printf("GL Context Destruction Failed\n");
  }
  record->glContext = nullptr;
  record->window = 0;
  record->display = nullptr;
  record->drawable = 0;
  record->ownsDisplay = false;
}

void DeleteGLContextRecord(GLContextRecord* record) { delete record; }

GLContextRecord* CaptureCurrentGLContext() {
  auto* record = new GLContextRecord;
  record->glContext = glXGetCurrentContext();
  if (record->glContext) {
    record->display = glXGetCurrentDisplay();
    record->drawable = glXGetCurrentDrawable();
  }
  return record;
}

bool IsGLContextValid(const GLContextRecord* record) { return record && record->glContext; }

// X windows and contexts belong to no thread.
bool GLContextDestroyableHere(const GLContextRecord*) { return true; }

bool MakeGLContextCurrent(const GLContextRecord* record) {
  bool made = true;
  if (record && record->glContext) {
    made = record->display && glXMakeCurrent(record->display, record->drawable, record->glContext);
  } else if (Display* current = glXGetCurrentDisplay()) {
    // Releasing needs the connection of whatever context is current; with none there is nothing to do.
    made = glXMakeCurrent(current, None, nullptr);
  }
  if (!made) std::printf("Cannot Set OpenGL Context\n");
  return made;
}
