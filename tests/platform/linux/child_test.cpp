#include "tests/platform/child_test.h"

#include <sys/wait.h>
#include <unistd.h>

// Through the shell, which sets the variables for the child alone, under timeout(1), which ends it at
// its deadline (status 124) and passes its own exit status on otherwise.
CommandResult RunTestInChild(const std::string& env, const std::string& test, int deadlineSeconds) {
  return RunCommandLine(std::string(kWholeTestsInChild) + " " + env + " timeout -k 5 " + std::to_string(deadlineSeconds) + " /proc/" +
                        std::to_string(getpid()) + "/exe --gtest_filter=" + test + " 2>&1");
}

ChildRun RunTestInChildWithin(const std::string& env, const std::string& test, int seconds) {
  const CommandResult r = RunTestInChild(env, test, seconds);
  ChildRun run;
  run.output = r.output;
  // timeout's own status for a child it had to end, or killed after its grace.
  constexpr int kTimedOut = 124, kKilled = 128 + 9;
  if (r.status >= 0 && WIFEXITED(r.status) && WEXITSTATUS(r.status) != kTimedOut && WEXITSTATUS(r.status) != kKilled) {
    run.ended = true;
    run.exitCode = WEXITSTATUS(r.status);
  }
  return run;
}
