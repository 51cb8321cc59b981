#include "render/platform/linux/x_error_trap.h"

#include <X11/Xlib.h>

#include <mutex>
#include <type_traits>
#include <utility>

namespace {

// The open traps and the handler they stand in for: one for the process, as Xlib's error handler
// is. Never destroyed: at process exit other threads may still be making contexts.
struct OpenTraps {
  std::mutex mutex;
  XErrorTrap::Entry* first = nullptr;
  XErrorHandler replaced = nullptr;  // kept once the last trap closes, for a host that puts ours back
};
static_assert(std::is_trivially_destructible_v<OpenTraps>);
constinit OpenTraps gTraps;

// Xlib calls the handler with no lock of its own held, so taking the mutex here cannot deadlock: no
// X call is made under it but XSetErrorHandler.
int RecordXError(Display* display, XErrorEvent* event) {
  XErrorHandler passOn = nullptr;
  {
    std::lock_guard<std::mutex> lock(gTraps.mutex);
    bool trapped = false;
    for (XErrorTrap::Entry* e = gTraps.first; e; e = e->next) {
      if (e->display != display) continue;
      e->refused = true;
      trapped = true;
    }
    if (trapped) return 0;
    passOn = gTraps.replaced;
  }
  return passOn ? passOn(display, event) : 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) {
  entry_.display = display;
  std::lock_guard<std::mutex> lock(gTraps.mutex);
  if (!gTraps.first) {
    const XErrorHandler previous = XSetErrorHandler(&RecordXError);
    if (previous != &RecordXError) gTraps.replaced = previous;
  }
  entry_.next = gTraps.first;
  gTraps.first = &entry_;
}

XErrorTrap::~XErrorTrap() {
  if (entry_.display) XSync(entry_.display, False);
  std::lock_guard<std::mutex> lock(gTraps.mutex);
  for (Entry** e = &gTraps.first; *e; e = &(*e)->next) {
    if (*e != &entry_) continue;
    *e = entry_.next;
    break;
  }
  if (gTraps.first) return;
  // A handler set meanwhile (by the host, over ours) stays.
  const XErrorHandler current = XSetErrorHandler(gTraps.replaced);
  if (current != &RecordXError) XSetErrorHandler(current);
}

bool XErrorTrap::Refused() {
  XSync(entry_.display, False);
  std::lock_guard<std::mutex> lock(gTraps.mutex);
  return std::exchange(entry_.refused, false);
}

void XErrorTrap::CloseDisplay() {
  XCloseDisplay(entry_.display);
  // Another connection may be given the same address from here on.
  std::lock_guard<std::mutex> lock(gTraps.mutex);
  entry_.display = nullptr;
}
