// Runs the numbrell command from a test.
#pragma once

#include <cstdio>
#include <string>

struct CommandResult {
  int status = -1;     // as the shell gives it; 0 for success
  std::string output;  // what reached the pipe
};

// Runs `numbrell ARGS REDIRECT` through the shell; REDIRECT decides which streams reach the pipe
// ("2>&1": both; "2>&1 >/dev/null": standard error only).
inline CommandResult RunNumbrell(const std::string& args, const std::string& redirect = "2>&1") {
  // The command unloads the GL driver before it exits, which leaves a leak checker unable to
  // name (and so to pass over) the driver's own leaks; what the command prints is what is tested.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(NUMBRELL_CLI_PATH) + " " + args + " " + redirect;
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}
