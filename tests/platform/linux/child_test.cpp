#include "tests/platform/child_test.h"

#include <unistd.h>

// Through the shell, which sets the variables for the child alone, under timeout(1), which ends it at
// its deadline (status 124) and passes its own exit status on otherwise.
CommandResult RunTestInChild(const std::string& env, const std::string& test, int deadlineSeconds) {
  return RunCommandLine(env + " timeout -k 5 " + std::to_string(deadlineSeconds) + " /proc/" +
                        std::to_string(getpid()) + "/exe --gtest_filter=" + test + " 2>&1");
}
