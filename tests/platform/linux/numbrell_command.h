// Runs the numbrell command, or any command line, through the POSIX shell (popen's `sh -c`), whose
// redirections choose the streams that are collected.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/platform/run_program.h"

// Runs a shell command line and collects what reaches the pipe. `status` is what the shell reports
// as `$?`: the exit status, or 128 + the number of the signal that ended the command; -1 when no
// shell could be started. There is no deadline but a timeout(1) in the line.
inline CommandResult RunCommandLine(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int wait = pclose(pipe);
  if (wait != -1) result.status = WIFSIGNALED(wait) ? 128 + WTERMSIG(wait) : WEXITSTATUS(wait);
  return result;
}

// Runs `numbrell ARGS REDIRECT` through the shell; REDIRECT decides which streams reach the pipe
// ("2>&1": both; "2>&1 >/dev/null": standard error only).
inline CommandResult RunNumbrell(const std::string& args, const std::string& redirect = "2>&1") {
  // Under the leak checker a leak in the command fails the run: the stand-in host keeps the GL
  // driver loaded, so the checker can name the driver's own leaks and pass over them.
  return RunCommandLine(std::string(NUMBRELL_CLI_PATH) + " " + args + " " + redirect);
}
