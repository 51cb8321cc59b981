/*
 * Runs one test of this same executable in a child process on Windows. The variables from
 * kWholeTestsInChild and the caller's space-separated NAME=value assignments are set in this
 * process's environment. The child, started with a gtest filter, inherits them, and they are
 * removed again afterwards.
 */
#include <windows.h>

#include <sstream>
#include <vector>

#include "tests/platform/child_test.h"
#include "tests/platform/run_program.h"

namespace {

// Measures the UTF-8 length first, then converts into a string of exactly that size.
std::string Utf8(const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

}  // namespace

// The child inherits the variables from this process's environment, set only while it is started.
CommandResult RunTestInChild(const std::string& env, const std::string& test, int deadlineSeconds) {
  std::vector<std::string> names;
  std::istringstream assignments(std::string(kWholeTestsInChild) + " " + env);
  for (std::string assignment; assignments >> assignment;) {
    const std::string::size_type equals = assignment.find('=');
    names.push_back(assignment.substr(0, equals));
    SetEnvironmentVariableA(names.back().c_str(), assignment.substr(equals + 1).c_str());
  }
  // Sized for the longest extended path Windows allows, plus its terminator.
  wchar_t self[32768] = {};
  GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
  CommandResult result = RunProgram({Utf8(self), "--gtest_filter=" + test}, deadlineSeconds);
  for (const std::string& name : names) SetEnvironmentVariableA(name.c_str(), nullptr);
  return result;
}
