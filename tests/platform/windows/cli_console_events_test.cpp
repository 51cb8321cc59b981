// The command's stop requests on Windows, made in a child process with a console of its own: the
// first Ctrl-C is recorded as SIGINT, and a second ends the process at once with SIGINT's status.
// Under Wine a program can send no other console event (Ctrl-Break, the window closing, logoff,
// shutdown), and a Ctrl-C ignored from the start shows only as nothing happening; those are left to
// the code's reading.
#include <gtest/gtest.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/stop_signals.h"
#include "tests/numbrell_command.h"
#include "tests/platform/child_test.h"

namespace {

using numbrell_cli::StopSignals;

TEST(ConsoleEventsChild, TakesTwoCtrlCs) {
  if (!std::getenv("NUMBRELL_CONSOLE_EVENTS")) GTEST_SKIP() << "runs as the child of ConsoleEvents";
  // A console of its own, so that the events reach no other process.
  FreeConsole();
  AllocConsole();
  const StopSignals stopSignals;
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  while (!StopSignals::Received()) Sleep(1);  // the system handles it on a thread of its own
  std::fprintf(stderr, "received %s\n", StopSignals::Name(StopSignals::Received()));
  std::fflush(stderr);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  Sleep(60000);  // so that a child the second one leaves running ends, and says so
  std::fprintf(stderr, "survived\n");
}

TEST(ConsoleEvents, ASecondCtrlCEndsTheProcessAtOnceWithTheStatusOfSIGINT) {
  const CommandResult child = RunTestInChild("NUMBRELL_CONSOLE_EVENTS=1", "ConsoleEventsChild.*");
  const std::string& out = child.output;
  EXPECT_NE(out.find("received SIGINT"), std::string::npos) << out;
  EXPECT_EQ(out.find("survived"), std::string::npos) << out;
  EXPECT_EQ(child.status, 128 + SIGINT) << out;
}

}  // namespace
