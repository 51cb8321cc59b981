// Runs the numbrell command, or any command line, in a child process.
#pragma once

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
