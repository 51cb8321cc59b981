#include "cli/stop_signals.h"

#include <csignal>

namespace numbrell_cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// A signal handler can only leave word through a variable of static storage.
volatile std::sig_atomic_t gReceived = 0;
struct sigaction gEarlier[2];
bool gInstalled[2] = {};

extern "C" void RecordStop(int signal) { gReceived = signal; }

}  // namespace

StopSignals::StopSignals() {
  gReceived = 0;
  struct sigaction action {};
  action.sa_handler = &RecordStop;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: a second signal takes the signal's own action, for a user who will not wait.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int i = 0; i < 2; ++i) {
    gInstalled[i] = false;
    if (sigaction(kSignals[i], nullptr, &gEarlier[i]) != 0 || gEarlier[i].sa_handler == SIG_IGN) continue;
    gInstalled[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 2; ++i)
    if (gInstalled[i]) sigaction(kSignals[i], &gEarlier[i], nullptr);
}

int StopSignals::Received() { return gReceived; }

const char* StopSignals::Name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

}  // namespace numbrell_cli
