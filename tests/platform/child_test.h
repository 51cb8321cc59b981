// Runs one test of this binary in a child process, as each system starts one
// (tests/platform/<system>/child_test.cpp).
#pragma once

#include <string>

#include "tests/numbrell_command.h"

// Runs TEST (a --gtest_filter pattern) with ENV (NAME=VALUE assignments, separated by spaces) set,
// and collects its output, both streams. A child still running after `deadlineSeconds` is ended.
CommandResult RunTestInChild(const std::string& env, const std::string& test, int deadlineSeconds = 300);
