// SIGINT, SIGTERM and SIGHUP ask a run to stop at its next safe point, instead of ending the
// process in the middle of writing a file. On Windows the console's control events stand for them
// (cli/platform/windows/stop_handlers.cpp): Ctrl-C for SIGINT, Ctrl-Break for SIGTERM, the console window
// closing for SIGHUP.
#pragma once

namespace numbrell_cli {

// The hang-up's number as POSIX has it; Windows' C runtime names no such signal, and the command
// reports the console closing by it.
inline constexpr int kHangUpSignal = 1;

// While one exists, the first SIGINT, SIGTERM or SIGHUP is recorded rather than ending the process;
// a second one of any of them ends it at once (the signal's own action). A signal ignored when the
// command started (a background job of a shell, or nohup; on Windows, Ctrl-C ignored by the
// process that started it) stays ignored.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();  // the earlier handling comes back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal received, or 0.
  static int Received();
  // The conventional exit status after the signal: 128 + its number.
  static int ExitStatus(int signal) { return 128 + signal; }
  static const char* Name(int signal);
};

}  // namespace numbrell_cli
