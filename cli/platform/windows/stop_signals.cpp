// Stop requests on Windows, behind the same header as on Linux (cli/stop_signals.h): the console's
// control events, each read as the signal a Linux terminal or system sends for the same.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "cli/platform/stop_record.h"
#include "cli/stop_signals.h"

namespace numbrell_cli {
namespace {

// The window closing or the user logging off hangs up the session, as SIGHUP does a terminal's;
// a shutdown asks every program to end, as SIGTERM does at a Linux shutdown.
int SignalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
      return kHangUpSignal;
    default:  // Ctrl-Break, shutdown
      return SIGTERM;
  }
}

// The system ends the process as soon as the handler of one of these returns, whatever it answers.
bool EndsTheProcess(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// Set once a handler waits for the process to end; it holds the system's list of handlers meanwhile.
std::atomic<bool> gHandlerWaits{false};

// Runs on a thread the system starts for the event. The first request is recorded; a second of any
// kind ends the process at once, with the status its signal's own action gives on Linux. A Ctrl-C
// ignored when the command started never comes here: the system keeps it from every handler.
BOOL WINAPI RecordStop(DWORD event) {
  const int signal = SignalOf(event);
  if (EndsTheProcess(event)) gHandlerWaits = true;
  if (!stop_record::RecordFirst(signal)) TerminateProcess(GetCurrentProcess(), StopSignals::ExitStatus(signal));
  // Waiting lets the run stop at its safe point and exit with its own status, within the few
  // seconds the system allows before it ends the process itself.
  if (EndsTheProcess(event))
    for (;;) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

StopSignals::StopSignals() {
  stop_record::Forget();
  SetConsoleCtrlHandler(&RecordStop, TRUE);
}

// Taking the handler away would wait for the one still running, which waits for the process to end.
StopSignals::~StopSignals() {
  if (!gHandlerWaits) SetConsoleCtrlHandler(&RecordStop, FALSE);
}

}  // namespace numbrell_cli
