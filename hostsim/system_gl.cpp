#include "hostsim/system_gl.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <mutex>

namespace hostsim {
namespace {

// Takes one more reference to every loaded library, with the no-delete flag: none of them is
// unloaded before the process ends, so no thread keeps thread-local storage of a closed one.
void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace

void KeepSystemGLLoaded() {
  static std::mutex mutex;
  static bool kept = false;  // tried again by the next host while no display could be opened
  std::lock_guard<std::mutex> lock(mutex);
  if (kept) return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  int attributes[] = {GLX_RGBA, None};
  if (XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes)) XFree(visual);
  PinLoadedLibraries();
  // Closing ends the driver's screen and its threads; the libraries stay.
  XCloseDisplay(display);
  kept = true;
}

}  // namespace hostsim
