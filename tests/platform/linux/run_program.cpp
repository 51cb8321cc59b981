#include "tests/platform/run_program.h"

#include <sys/wait.h>

// Through the shell, each argument quoted, under timeout(1), which ends the program at its deadline.
CommandResult RunProgram(const std::vector<std::string>& args, int deadlineSeconds) {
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
