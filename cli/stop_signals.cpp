// What the stop signals are on either system: the first one recorded (cli/stop_record.cpp), and the
// names the command reports them by. How they arrive is each system's own (cli/platform/stop_handlers.h).
#include "cli/stop_signals.h"

#include <csignal>

#include "cli/platform/stop_handlers.h"
#include "cli/stop_record.h"

namespace numbrell_cli {

StopSignals::StopSignals() {
  stop_record::Forget();
  stop_handlers::Install();
}

StopSignals::~StopSignals() { stop_handlers::Restore(); }

int StopSignals::Received() { return stop_record::First(); }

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
