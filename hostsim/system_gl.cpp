#include "hostsim/system_gl.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <mutex>

namespace hostsim {

void KeepSystemGLLoaded() {
  static std::mutex mutex;
  static bool kept = false;  // tried again by the next host while no display could be opened
  std::lock_guard<std::mutex> lock(mutex);
  if (kept) return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  int attributes[] = {GLX_RGBA, None};
  if (XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes)) XFree(visual);
  kept = true;  // the connection stays open until the process ends
}

}  // namespace hostsim
