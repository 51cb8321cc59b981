#include "hostsim/platform/system_gl.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <mutex>
#include <set>
#include <string>

namespace hostsim {
namespace {

std::set<std::string> LoadedLibraries() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

// Takes one more reference, with the no-delete flag, to every library loaded since `before`: none
// of them is unloaded before the process ends, so no thread keeps thread-local storage of a closed
// one. Libraries loaded earlier (the effect among them, in a host that has loaded it) are left as
// they are, so that unloading the effect still unmaps it.
void PinLibrariesLoadedSince(const std::set<std::string>& before) {
  for (const std::string& name : LoadedLibraries())
    if (!before.count(name)) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

void KeepSystemGLLoaded() {
  static std::mutex mutex;
  static bool kept = false;  // tried again by the next host while no display could be opened
  std::lock_guard<std::mutex> lock(mutex);
  if (kept) return;
  const std::set<std::string> before = LoadedLibraries();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  int attributes[] = {GLX_RGBA, None};
  if (XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes)) XFree(visual);
  PinLibrariesLoadedSince(before);
  // Closing ends the driver's screen and its threads; the libraries stay.
  XCloseDisplay(display);
  kept = true;
}

}  // namespace hostsim
