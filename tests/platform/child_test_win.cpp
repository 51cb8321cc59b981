/*
 * Runs one test of this binary in a child process on Windows, with extra environment variables and
 * its output collected. ChildEnvironment sets the variables in this process only while a child is
 * being started, and the child inherits them. RunTestInChild goes through RunCommandLine with both
 * streams merged. RunTestInChildWithin starts the child itself on a pipe, reads it while polling
 * for exit, and terminates the child at the deadline.
 */
#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "tests/numbrell_command.h"

namespace {

// Sets the variables in this process's environment, for a child started meanwhile to inherit.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const std::string& env) {
    std::istringstream assignments(env);
    for (std::string assignment; assignments >> assignment;) {
      const std::string::size_type equals = assignment.find('=');
      names_.push_back(assignment.substr(0, equals));
      SetEnvironmentVariableA(names_.back().c_str(), assignment.substr(equals + 1).c_str());
    }
  }
  // Each variable set is removed by name, so a child must be started while this object lives to
  // see them.
  ~ChildEnvironment() {
    for (const std::string& name : names_) SetEnvironmentVariableA(name.c_str(), nullptr);
  }

 private:
  std::vector<std::string> names_;
};

std::string ThisProgram() {
  // The buffer is zeroed so that a failed lookup returns an empty string.
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  return self;
}

}  // namespace

CommandResult RunTestInChild(const std::string& env, const std::string& test) {
  ChildEnvironment environment(env);
  return RunCommandLine("\"" + ThisProgram() + "\" --gtest_filter=" + test + " 2>&1");
}

ChildRun RunTestInChildWithin(const std::string& env, const std::string& test, int seconds) {
  ChildRun run;
  // Both pipe ends start inheritable so the child can receive the write end; the read end is then
  // made non-inheritable so the child does not hold it.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  std::string commandLine = "\"" + ThisProgram() + "\" --gtest_filter=" + test;
  PROCESS_INFORMATION child{};
  BOOL started = FALSE;
  {
    ChildEnvironment environment(env);
    started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
  }
  // After this, only the child and what it starts hold the write end.
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return run;
  }
  // The pipe is only read from what it holds: a process the child started (a crash handler) may
  // hold its other end long after the child has gone.
  auto readWhatIsThere = [&] {
    char buffer[4096];
    DWORD available = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      DWORD n = 0;
      if (!ReadFile(readEnd, buffer, std::min<DWORD>(available, sizeof buffer), &n, nullptr) || n == 0) return;
      run.output.append(buffer, n);
    }
  };
  // For example, seconds = 300 sets the deadline 300000 ms from now.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  for (;;) {
    readWhatIsThere();
    // The 20 ms wait is also the interval between pipe reads.
    if (WaitForSingleObject(child.hProcess, 20) == WAIT_OBJECT_0) {
      readWhatIsThere();
      DWORD code = 0;
      GetExitCodeProcess(child.hProcess, &code);
      run.ended = true;
      run.exitCode = static_cast<int>(code);
      break;
    }
    if (GetTickCount64() > deadline) {
      // After termination, ended stays false and exitCode stays -1. The wait of up to 10 s lets
      // the last output reach the pipe before the final read.
      TerminateProcess(child.hProcess, 1);
      WaitForSingleObject(child.hProcess, 10000);
      readWhatIsThere();
      break;
    }
  }
  CloseHandle(readEnd);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return run;
}
#endif
