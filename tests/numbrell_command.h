// Runs the numbrell command, or one test of this binary, in a child process.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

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

// Runs a program with these arguments, each reaching it as it is (UTF-8 on every system), and
// collects both of its streams. `status` is the exit status; a program still running after
// `deadlineSeconds` is ended, and `status` is then -1. On Windows in tests/platform/run_program_win.cpp.
#if defined(_WIN32)
CommandResult RunProgram(const std::vector<std::string>& args, int deadlineSeconds);
#else
inline CommandResult RunProgram(const std::vector<std::string>& args, int deadlineSeconds) {
  std::string line = "timeout -k 5 " + std::to_string(deadlineSeconds);
  for (const std::string& a : args) {
    line += " '";
    for (const char c : a) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += "'";
  }
  CommandResult result = RunCommandLine(line + " 2>&1 </dev/null");
  if (result.status != -1) {
    const int status = result.status;
    result.status = WIFEXITED(status) && WEXITSTATUS(status) != 124 ? WEXITSTATUS(status) : -1;
  }
  return result;
}
#endif

// Runs one test of this binary in a child process, with ENV (NAME=VALUE assignments, separated by
// spaces) set; on Windows in tests/platform/child_test_win.cpp, ended after `deadlineSeconds`
// (status -1).
#if defined(_WIN32)
CommandResult RunTestInChild(const std::string& env, const std::string& test, int deadlineSeconds = 300);
#else
inline CommandResult RunTestInChild(const std::string& env, const std::string& test) {
  return RunCommandLine(env + " /proc/" + std::to_string(getpid()) + "/exe --gtest_filter=" + test + " 2>&1");
}
#endif
