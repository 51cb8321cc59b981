// Stop requests on Windows, behind the same header as on Linux (cli/stop_signals.h): Ctrl-C is
// SIGINT; Ctrl-Break and the console closing are SIGTERM.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "cli/stop_signals.h"

namespace numbrell_cli {
namespace {

std::atomic<int> gReceived{0};

// Runs on a thread the system starts for the event. The first request is recorded; for a second
// one the handler declines, and the system's own handling ends the process at once.
BOOL WINAPI RecordStop(DWORD event) {
  const int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  int none = 0;
  return gReceived.compare_exchange_strong(none, signal) ? TRUE : FALSE;
}

}  // namespace

StopSignals::StopSignals() {
  gReceived = 0;
  SetConsoleCtrlHandler(&RecordStop, TRUE);
}

StopSignals::~StopSignals() { SetConsoleCtrlHandler(&RecordStop, FALSE); }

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
