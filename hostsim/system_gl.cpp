#include "hostsim/system_gl.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace hostsim {

void KeepSystemGLLoaded() {
  static const bool kept = [] {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int attributes[] = {GLX_RGBA, None};
    if (XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes)) XFree(visual);
    return true;  // the connection stays open until the process ends
  }();
  (void)kept;
}

}  // namespace hostsim
