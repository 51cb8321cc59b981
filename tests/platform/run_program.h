// Runs a program against a deadline, as each system starts one (tests/platform/<system>/run_program.cpp).
#pragma once

#include <string>
#include <vector>

#include "tests/numbrell_command.h"

// Runs a program with these arguments, each reaching it as it is (UTF-8 on every system), and
// collects both of its streams. `status` is the exit status; a program still running after
// `deadlineSeconds` is ended, and `status` is then -1.
CommandResult RunProgram(const std::vector<std::string>& args, int deadlineSeconds);
