// Runs one test of this binary in a child process, as each system starts one
// (tests/platform/<system>/child_test.cpp).
#pragma once

#include <string>
#include <utility>

#include "tests/platform/run_program.h"

// Set in every child: it runs its one test whatever shard of the tests its parent runs.
inline constexpr char kWholeTestsInChild[] = "GTEST_TOTAL_SHARDS=1 GTEST_SHARD_INDEX=0";

// Runs TEST (a --gtest_filter pattern) with ENV (NAME=VALUE assignments, separated by spaces) set,
// and collects its output, both streams. A child still running after `deadlineSeconds` is ended;
// `status` is then -1.
CommandResult RunTestInChild(const std::string& env, const std::string& test, int deadlineSeconds = 300);

// A child that is ended by a deadline, or ends by itself with an exit code.
struct ChildRun {
  bool ended = false;  // by itself, before the deadline
  int exitCode = -1;   // its exit status when it ended by itself, as RunTestInChild gives it
  std::string output;
};

// Runs one test of this binary in a child process as RunTestInChild does, ending it if it still
// runs `seconds` after its start.
inline ChildRun RunTestInChildWithin(const std::string& env, const std::string& test, int seconds) {
  CommandResult r = RunTestInChild(env, test, seconds);
  return {r.status != -1, r.status, std::move(r.output)};
}
