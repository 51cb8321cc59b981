// Runs the numbrell command, or one test of this binary, in a child process.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

struct CommandResult {
  int status = -1;     // as the shell gives it; 0 for success
  std::string output;  // what reached the pipe
};

// Runs a shell command line and collects what reaches the pipe.
inline CommandResult RunCommandLine(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}

// Runs `numbrell ARGS REDIRECT` through the shell; REDIRECT decides which streams reach the pipe
// ("2>&1": both; "2>&1 >/dev/null": standard error only).
inline CommandResult RunNumbrell(const std::string& args, const std::string& redirect = "2>&1") {
  // Under the leak checker a leak in the command fails the run: the stand-in host keeps the GL
  // driver loaded, so the checker can name the driver's own leaks and pass over them.
  return RunCommandLine(std::string(NUMBRELL_CLI_PATH) + " " + args + " " + redirect);
}

// Runs one test of this binary in a child process, with ENV (NAME=VALUE assignments, separated by
// spaces) set; on Windows in tests/platform/child_test_win.cpp.
#if defined(_WIN32)
CommandResult RunTestInChild(const std::string& env, const std::string& test);
#else
inline CommandResult RunTestInChild(const std::string& env, const std::string& test) {
  return RunCommandLine(env + " /proc/" + std::to_string(getpid()) + "/exe --gtest_filter=" + test + " 2>&1");
}
#endif

// A child that is ended by a deadline, or ends by itself with an exit code.
struct ChildRun {
  bool ended = false;  // by itself, before the deadline
  int exitCode = -1;   // when it ended by itself with exit() or a return from main
  std::string output;
};

// Runs one test of this binary in a child process as RunTestInChild does, ending it if it still
// runs `seconds` after its start.
#if defined(_WIN32)
ChildRun RunTestInChildWithin(const std::string& env, const std::string& test, int seconds);
#else
inline ChildRun RunTestInChildWithin(const std::string& env, const std::string& test, int seconds) {
  // timeout's own status for a child it had to end.
  constexpr int kTimedOut = 124;
  const CommandResult r = RunCommandLine(env + " timeout -k 5 " + std::to_string(seconds) + " /proc/" +
                                         std::to_string(getpid()) + "/exe --gtest_filter=" + test + " 2>&1");
  ChildRun run;
  run.output = r.output;
  const bool exited = r.status >= 0 && (r.status & 0x7f) == 0;
  const int code = (r.status >> 8) & 0xff;
  run.ended = exited && code != kTimedOut && code != 128 + 9;
  if (run.ended) run.exitCode = code;
  return run;
}
#endif
