// Stop requests on Linux: SIGINT, SIGTERM and SIGHUP themselves.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

#include "cli/platform/stop_handlers.h"
#include "cli/stop_record.h"
#include "cli/stop_signals.h"

namespace numbrell_cli {
namespace {

static_assert(SIGHUP == kHangUpSignal);
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kCount = std::size(kSignals);

struct sigaction gEarlier[kCount];
// Read by the handler, on whichever thread takes the signal (with a display, the watcher's): only
// a lock-free atomic is safe to share with it.
std::atomic<bool> gInstalled[kCount] = {};
static_assert(std::atomic<bool>::is_always_lock_free);

// sigaction and kill are async-signal-safe; errno is kept for the code the signal interrupted.
extern "C" void RecordStop(int signal) {
  const int savedErrno = errno;
  struct sigaction fallBack {};
  fallBack.sa_handler = SIG_DFL;
  sigemptyset(&fallBack.sa_mask);
  if (!stop_record::RecordFirst(signal)) {
    // A second one, taken on another thread before the first was done: it ends the process once
    // this handler returns, as it would had it come later.
    sigaction(signal, &fallBack, nullptr);
    ::kill(::getpid(), signal);
  } else {
    // From now on any stop signal, not only this one (SA_RESETHAND), takes its own action: a user
    // who sends a second one, of whatever kind, will not wait.
    for (std::size_t i = 0; i < kCount; ++i)
      if (gInstalled[i]) sigaction(kSignals[i], &fallBack, nullptr);
  }
  errno = savedErrno;
}

}  // namespace

namespace stop_handlers {

void Install() {
  struct sigaction action {};
  action.sa_handler = &RecordStop;
  // The others wait while the handler runs, so a second signal always finds the handling reset.
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (std::size_t i = 0; i < kCount; ++i)
    gInstalled[i] = sigaction(kSignals[i], nullptr, &gEarlier[i]) == 0 && gEarlier[i].sa_handler != SIG_IGN;
  for (std::size_t i = 0; i < kCount; ++i)
    if (gInstalled[i]) gInstalled[i] = sigaction(kSignals[i], &action, nullptr) == 0;
}

void Restore() {
  for (std::size_t i = 0; i < kCount; ++i)
    if (gInstalled[i]) sigaction(kSignals[i], &gEarlier[i], nullptr);
}

}  // namespace stop_handlers

}  // namespace numbrell_cli
