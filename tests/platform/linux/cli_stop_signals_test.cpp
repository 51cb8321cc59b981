// The command's stop signals, raised in a child process so that a signal's own action can end it:
// the first SIGINT, SIGTERM or SIGHUP is recorded, a second of any kind ends the process at once,
// and one ignored when the command started stays ignored; once the handling ends, the earlier
// handling is back.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/stop_signals.h"
#include "tests/platform/child_test.h"

namespace {

using numbrell_cli::StopSignals;

int SignalNumber(const std::string& name) {
  return name == "INT" ? SIGINT : name == "TERM" ? SIGTERM : name == "HUP" ? SIGHUP : 0;
}

// NUMBRELL_STOP_SIGNALS="IGNORED FIRST SECOND": ignores IGNORED (or "-") before the handling is
// set up, then raises FIRST and SECOND, saying what it saw after each.
TEST(StopSignalsChild, RaisesTwoStopSignals) {
  const char* plan = std::getenv("NUMBRELL_STOP_SIGNALS");
  if (!plan) GTEST_SKIP() << "runs as the child of StopSignals";
  char ignored[8] = {}, first[8] = {}, second[8] = {};
  ASSERT_EQ(std::sscanf(plan, "%7s %7s %7s", ignored, first, second), 3);
  // The plan alone says what is ignored at start, not whatever ran the tests (nohup, a background job).
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  if (SignalNumber(ignored)) std::signal(SignalNumber(ignored), SIG_IGN);
  {
    const StopSignals stopSignals;
    std::raise(SignalNumber(first));
    std::fprintf(stderr, "received %s\n", StopSignals::Name(StopSignals::Received()));
    std::raise(SignalNumber(second));
    std::fprintf(stderr, "survived, received %s\n", StopSignals::Name(StopSignals::Received()));
  }
  if (SignalNumber(ignored)) std::signal(SignalNumber(ignored), SIG_DFL);
}

TEST(StopSignals, ASecondOfAnyKindEndsTheProcessAndAnIgnoredOneStaysIgnored) {
  struct Case {
    const char* plan;
    const char* says;  // what the child printed
    int status;        // as the shell reports it: 128 + the signal that ended it, or 0
  } cases[] = {
      {"- INT INT", "received SIGINT\n", 128 + SIGINT},
      {"- INT TERM", "received SIGINT\n", 128 + SIGTERM},
      {"- TERM INT", "received SIGTERM\n", 128 + SIGINT},
      {"- HUP TERM", "received SIGHUP\n", 128 + SIGTERM},
      {"- TERM HUP", "received SIGTERM\n", 128 + SIGHUP},
      // A background job or nohup: the ignored signal neither counts nor, after the first, ends it.
      {"INT TERM INT", "survived, received SIGTERM\n", 0},
      {"HUP INT HUP", "survived, received SIGINT\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    const CommandResult child = RunTestInChild("NUMBRELL_STOP_SIGNALS='" + std::string(c.plan) + "'",
                                               "StopSignalsChild.*");
    const std::string& out = child.output;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_EQ(child.status, c.status) << out;
    if (c.status) {
      EXPECT_EQ(out.find("survived"), std::string::npos) << out;
    }
  }
}

extern "C" void EarlierHandler(int) {}

// What the process does with the signal: a handler's address, SIG_DFL or SIG_IGN.
void (*Handling(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

TEST(StopSignals, TheEarlierHandlingComesBackWhenTheyEnd) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved[3];
  for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
  struct Case {
    void (*earlier)(int);
    int raised;  // 0: none; the first one resets the handling of all three
  } cases[] = {{&EarlierHandler, 0}, {&EarlierHandler, SIGTERM}, {SIG_DFL, 0}, {SIG_IGN, 0}, {SIG_IGN, SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.earlier == SIG_DFL ? "default" : c.earlier == SIG_IGN ? "ignored" : "a handler") +
                 (c.raised ? std::string(", ") + StopSignals::Name(c.raised) + " received" : ""));
    // SIGINT keeps a handler of its own, so that a mix is put back signal by signal.
    std::signal(SIGINT, &EarlierHandler);
    std::signal(SIGTERM, c.earlier);
    std::signal(SIGHUP, c.earlier);
    {
      const StopSignals stopSignals;
      if (c.earlier != SIG_IGN) {
        EXPECT_NE(Handling(SIGTERM), c.earlier) << "the stop handling is in place";
      }
      if (c.raised) std::raise(c.raised);
    }
    EXPECT_EQ(Handling(SIGINT), &EarlierHandler);
    EXPECT_EQ(Handling(SIGTERM), c.earlier);
    EXPECT_EQ(Handling(SIGHUP), c.earlier);
  }
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
}

}  // namespace
