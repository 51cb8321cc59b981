#include "tests/platform/child_test.h"

#include <unistd.h>

#include <csignal>

#include "tests/platform/linux/numbrell_command.h"

// Through the shell, which sets the variables for the child alone, under timeout(1), which ends it at
// its deadline with status 124, or 128 + SIGKILL when it had to kill it after a grace, and passes
// its own status on otherwise.
CommandResult RunTestInChild(const std::string& env, const std::string& test, int deadlineSeconds) {
  CommandResult result =
      RunCommandLine(std::string(kWholeTestsInChild) + " " + env + " timeout -k 5 " + std::to_string(deadlineSeconds) +
                     " /proc/" + std::to_string(getpid()) + "/exe --gtest_filter=" + test + " 2>&1");
  if (result.status == 124 || result.status == 128 + SIGKILL) result.status = -1;
  return result;
}
