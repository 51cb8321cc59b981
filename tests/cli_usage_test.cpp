// The command's own errors: one line and a non-zero exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "numbrell_command.h"

namespace {

TEST(CommandUsage, UnknownCommandsAndOptionsGetOneLineAndFail) {
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c : {Case{"frobnicate", "unknown command 'frobnicate'"},
                        Case{"about --bogus", "--bogus"},
                        Case{"render --bpc 16", "--bpc"},
                        Case{"", "subcommand"},
                        // An empty path (an unset variable) is not a request for the default scene.
                        Case{"render ''", "render: the scene path is empty"},
                        Case{"controls ''", "controls: the scene path is empty"},
                        Case{"texture ''", "texture: the file path is empty"}}) {
    const CommandResult r = RunNumbrell(c.args, "2>&1 >/dev/null");
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << c.args << ": one line, got " << r.output;
  }
}

}  // namespace
