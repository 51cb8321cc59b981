// Runs a program against a deadline, as each system starts one (tests/platform/<system>/run_program.cpp).
#pragma once

#include <string>
#include <vector>

// How a program ended and what it wrote.
struct CommandResult {
  // Its exit status, 0 for success (on Linux, 128 + the number of a signal that ended it, as a shell
  // reports it); -1 when it could not be started or was ended at its deadline.
  int status = -1;
  std::string output;  // what reached the pipe
};

// Runs a program with these arguments, each reaching it as it is (UTF-8 on every system), and
// collects both of its streams. A program still running after `deadlineSeconds` is ended.
CommandResult RunProgram(const std::vector<std::string>& args, int deadlineSeconds);
