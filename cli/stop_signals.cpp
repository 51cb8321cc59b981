// What the stop signals are on either system: the record of the first, and the names the command
// reports them by. How they arrive is each system's own (cli/platform/<system>/stop_signals.cpp).
#include "cli/stop_signals.h"

#include <atomic>
#include <csignal>

#include "cli/platform/stop_record.h"

namespace numbrell_cli {
namespace {

// Written by a signal handler or the system's event thread, read by the main thread: only a
// lock-free atomic is safe to share with a signal handler.
std::atomic<int> gReceived{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

namespace stop_record {

void Forget() { gReceived = 0; }

bool RecordFirst(int signal) {
  int none = 0;
  return gReceived.compare_exchange_strong(none, signal);
}

}  // namespace stop_record

int StopSignals::Received() { return gReceived.load(); }

const char* StopSignals::Name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case kHangUpSignal:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace numbrell_cli
