#include "cli/platform/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "cli/stop_signals.h"

namespace numbrell_cli {
namespace {

std::atomic<bool> lossReported{false};

int DisplayLost(Display* display) {
  // Each render thread has a connection of its own and may meet the loss at the same moment.
  if (!lossReported.exchange(true)) {
    const int signal = StopSignals::Received();
    std::fprintf(stderr, "numbrell: lost the X display %s; the frames already written are whole\n",
                 DisplayString(display));
    std::fflush(stderr);
    _exit(signal ? StopSignals::ExitStatus(signal) : 1);
  }
  for (;;) pause();
}

}  // namespace

void EndOnLostDisplay() { XSetIOErrorHandler(&DisplayLost); }

void WatchDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  // No event is ever asked for: the wait ends only in the loss handler, when the server goes.
  std::thread([display] {
    for (XEvent event;;) XNextEvent(display, &event);
  }).detach();
}

}  // namespace numbrell_cli
