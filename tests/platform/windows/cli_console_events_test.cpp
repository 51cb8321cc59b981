// The command's stop requests on Windows, made in a child process with a console of its own: the
// first Ctrl-C is recorded as SIGINT, and a second ends the process at once with SIGINT's status.
// A Ctrl-C ignored from the start shows as none coming within a wait. Under Wine a program can send
// no other console event (Ctrl-Break, the window closing); those are left to the code's reading.
// Each side waits a bounded time: a lost event fails the test, it does not hang it.
#include <gtest/gtest.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/stop_signals.h"
#include "tests/platform/child_test.h"

namespace {

using numbrell_cli::StopSignals;

// NUMBRELL_CONSOLE_EVENTS: "two" sends two Ctrl-Cs; "ignored" ignores Ctrl-C first, as a program
// that starts the command so can, and sends one; "linger" outstays its parent's deadline.
TEST(ConsoleEventsChild, TakesCtrlCs) {
  const char* mode = std::getenv("NUMBRELL_CONSOLE_EVENTS");
  if (!mode) GTEST_SKIP() << "runs as the child of ConsoleEvents";
  const std::string plan = mode;
  if (plan == "linger") {
    Sleep(120000);
    return;
  }
  // A console of its own, so that the events reach no other process.
  FreeConsole();
  AllocConsole();
  if (plan == "ignored") SetConsoleCtrlHandler(nullptr, TRUE);
  const StopSignals stopSignals;
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  // The system handles it on a thread of its own; an ignored one never comes.
  const ULONGLONG until = GetTickCount64() + (plan == "ignored" ? 3000 : 30000);
  while (!StopSignals::Received() && GetTickCount64() < until) Sleep(1);
  if (plan == "ignored") {
    std::fprintf(stderr, "%s\n", StopSignals::Received() ? "received one" : "received none");
    return;
  }
  ASSERT_NE(StopSignals::Received(), 0) << "no Ctrl-C came within 30 s";
  std::fprintf(stderr, "received %s\n", StopSignals::Name(StopSignals::Received()));
  std::fflush(stderr);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  Sleep(60000);  // so that a child the second one leaves running ends, and says so
  std::fprintf(stderr, "survived\n");
}

TEST(ConsoleEvents, ASecondCtrlCEndsTheProcessAtOnceWithTheStatusOfSIGINT) {
  // Past the child's own waits: 30 s for the first Ctrl-C, 60 s to show it survived the second.
  const CommandResult child = RunTestInChild("NUMBRELL_CONSOLE_EVENTS=two", "ConsoleEventsChild.*", 120);
  const std::string& out = child.output;
  EXPECT_NE(out.find("received SIGINT"), std::string::npos) << out;
  EXPECT_EQ(out.find("survived"), std::string::npos) << out;
  EXPECT_EQ(child.status, 128 + SIGINT) << out;
}

TEST(ConsoleEvents, ACtrlCIgnoredByTheStarterStaysIgnored) {
  const CommandResult child = RunTestInChild("NUMBRELL_CONSOLE_EVENTS=ignored", "ConsoleEventsChild.*", 60);
  EXPECT_NE(child.output.find("received none"), std::string::npos) << child.output;
  EXPECT_EQ(child.status, 0) << child.output;
}

TEST(ConsoleEvents, AChildStillRunningAtItsDeadlineIsEnded) {
  const auto start = GetTickCount64();
  const CommandResult child = RunTestInChild("NUMBRELL_CONSOLE_EVENTS=linger", "ConsoleEventsChild.*", 3);
  EXPECT_EQ(child.status, -1) << child.output;
  EXPECT_LT(GetTickCount64() - start, 60000u) << "ended at its deadline, not when it chose";
}

}  // namespace
