/*
 * Counts this process's top-level windows of a given title on the X display: it lists the root's
 * children, and for each whose name matches, it reads the window's _NET_WM_PID to keep only the
 * windows this process owns. X errors are ignored while it looks.
 */
#include "tests/platform/window_count.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

namespace {

// Other processes' windows may go between the listing and the look at each one.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Gives -1 unless the property comes back as exactly one 32-bit cardinal.
long WindowPid(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &items, &after, &data) == Success &&
      data && items == 1 && format == 32)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

}  // namespace

int CountWindowsNamed(const char* title) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return -1;
  XErrorHandler previous = XSetErrorHandler(&IgnoreXError);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  int found = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      found += std::strcmp(name, title) == 0 && WindowPid(display, children[i]) == static_cast<long>(getpid());
      XFree(name);
    }
  }
  if (children) XFree(children);
  // Flushes outstanding requests, so that their errors reach the ignoring handler before the
  // previous handler is put back.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found;
}
