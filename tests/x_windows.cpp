/*
 * Opens a separate connection to the default display and counts the root window's direct children
 * whose name equals the title exactly. Every X allocation is freed before the connection closes.
 */
#include "x_windows.h"

#include <X11/Xlib.h>

#include <cstring>

int CountWindowsNamed(const char* title) {
  Display* display = XOpenDisplay(nullptr);
  // -1 tells an unavailable display apart from zero matching windows.
  if (!display) return -1;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  int found = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    char* name = nullptr;
    // Windows that have no name are skipped.
    if (XFetchName(display, children[i], &name) && name) {
      found += std::strcmp(name, title) == 0;
      XFree(name);
    }
  }
  if (children) XFree(children);
  XCloseDisplay(display);
  return found;
}
