#include "cli/stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

namespace numbrell_cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kCount = std::size(kSignals);

// The handler runs on whichever thread the kernel picks and the main thread reads: only a
// lock-free atomic is safe to share with a signal handler.
std::atomic<int> gReceived{0};
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction gEarlier[kCount];
bool gInstalled[kCount] = {};

// sigaction and kill are async-signal-safe; errno is kept for the code the signal interrupted.
extern "C" void RecordStop(int signal) {
  const int savedErrno = errno;
  struct sigaction fallBack {};
  fallBack.sa_handler = SIG_DFL;
  sigemptyset(&fallBack.sa_mask);
  int none = 0;
  if (!gReceived.compare_exchange_strong(none, signal)) {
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

StopSignals::StopSignals() {
  gReceived = 0;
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

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kCount; ++i)
    if (gInstalled[i]) sigaction(kSignals[i], &gEarlier[i], nullptr);
}

int StopSignals::Received() { return gReceived.load(); }

const char* StopSignals::Name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace numbrell_cli
