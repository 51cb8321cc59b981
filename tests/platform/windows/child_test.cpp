#include <windows.h>

#include <sstream>
#include <vector>

#include "tests/platform/child_test.h"

// The child inherits the variables from this process's environment, set only while it is started.
CommandResult RunTestInChild(const std::string& env, const std::string& test) {
  std::vector<std::string> names;
  std::istringstream assignments(env);
  for (std::string assignment; assignments >> assignment;) {
    const std::string::size_type equals = assignment.find('=');
    names.push_back(assignment.substr(0, equals));
    SetEnvironmentVariableA(names.back().c_str(), assignment.substr(equals + 1).c_str());
  }
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  CommandResult result = RunCommandLine("\"" + std::string(self) + "\" --gtest_filter=" + test + " 2>&1");
  for (const std::string& name : names) SetEnvironmentVariableA(name.c_str(), nullptr);
  return result;
}
