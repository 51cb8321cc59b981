// Stop requests on Windows: the console's control events, each read as the signal a Linux terminal
// sends for the same.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "cli/platform/stop_handlers.h"
#include "cli/stop_record.h"
#include "cli/stop_signals.h"

namespace numbrell_cli {
namespace {

// The console's events that reach a console program, each read as the signal a Linux terminal sends
// for the same: Ctrl-C, Ctrl-Break, and the console window closing, which hangs up the session as
// SIGHUP does a terminal's. Logoff and shutdown are sent only to console programs that load neither
// user32 nor gdi32, and the effect's windows and GL need both; should one come, it is left to the
// handlers after this one (0).
int SignalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_BREAK_EVENT:
      return SIGTERM;
    case CTRL_CLOSE_EVENT:
      return kHangUpSignal;
    default:
      return 0;
  }
}

// Set once a handler waits for the process to end; it holds the system's list of handlers meanwhile.
std::atomic<bool> gHandlerWaits{false};

// Runs on a thread the system starts for the event. The first request is recorded; a second of any
// kind ends the process at once, with the status its signal's own action gives on Linux. A Ctrl-C
// ignored when the command started never comes here: the system keeps it from every handler.
BOOL WINAPI RecordStop(DWORD event) {
  const int signal = SignalOf(event);
  if (!signal) return FALSE;
  // The system ends the process as soon as the handler of a closing console returns, whatever it
  // answers.
  const bool closing = event == CTRL_CLOSE_EVENT;
  if (closing) gHandlerWaits = true;
  if (!stop_record::RecordFirst(signal)) TerminateProcess(GetCurrentProcess(), StopSignals::ExitStatus(signal));
  // Waiting lets the run stop at its safe point and exit with its own status, within the few
  // seconds the system allows before it ends the process itself.
  if (closing)
    for (;;) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

namespace stop_handlers {

void Install() { SetConsoleCtrlHandler(&RecordStop, TRUE); }

// Taking the handler away would wait for the one still running, which waits for the process to end.
void Restore() {
  if (!gHandlerWaits) SetConsoleCtrlHandler(&RecordStop, FALSE);
}

}  // namespace stop_handlers

}  // namespace numbrell_cli
