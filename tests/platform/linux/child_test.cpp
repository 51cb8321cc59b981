#include "tests/platform/child_test.h"

#include <unistd.h>

// Through the shell, which sets the variables for the child alone.
CommandResult RunTestInChild(const std::string& env, const std::string& test) {
  return RunCommandLine(env + " /proc/" + std::to_string(getpid()) + "/exe --gtest_filter=" + test + " 2>&1");
}
