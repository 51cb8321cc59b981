#include "tests/platform/run_program.h"

#include <csignal>

#include "tests/platform/linux/numbrell_command.h"

// Through the shell, each argument quoted, under timeout(1), which ends the program at its deadline
// with status 124, or 128 + SIGKILL when it had to kill it after a grace.
CommandResult RunProgram(const std::vector<std::string>& args, int deadlineSeconds) {
  std::string line = "timeout -k 5 " + std::to_string(deadlineSeconds);
  for (const std::string& a : args) {
    line += " '";
    for (const char c : a) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += "'";
  }
  CommandResult result = RunCommandLine(line + " 2>&1 </dev/null");
  if (result.status == 124 || result.status == 128 + SIGKILL) result.status = -1;
  return result;
}
