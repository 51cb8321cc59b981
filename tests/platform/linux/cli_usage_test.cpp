// The command's own errors: one line and exit status 2, before any work.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/platform/linux/numbrell_command.h"

namespace {

TEST(CommandUsage, UnknownCommandsAndOptionsGetOneLineAndFail) {
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c : {Case{"frobnicate", "unknown command \"frobnicate\""},
                        Case{"about --bogus", "--bogus"},
                        Case{"render --bpc 16", "--bpc"},
                        Case{"", "subcommand"},
                        // An empty path (an unset variable) is not a request for the default scene.
                        Case{"render ''", "render: the scene path is empty"},
                        Case{"controls ''", "controls: the scene path is empty"},
                        Case{"texture ''", "texture: the file path is empty"},
                        Case{"render -o ''", "render: the output folder path (-o) is empty"},
                        // Numbers are judged before any work and refused in words.
                        Case{"render --bpc ''", "--bpc: expected 8 or 32, not \"\""},
                        Case{"render --bpc 8x", "--bpc: expected 8 or 32, not \"8x\""},
                        Case{"render --threads 0", "--threads: expected a whole number from 1, not \"0\""},
                        Case{"render --threads -1", "--threads: expected a whole number from 1, not \"-1\""},
                        Case{"render --threads abc", "--threads: expected a whole number from 1, not \"abc\""},
                        Case{"render --threads ''", "--threads: expected a whole number from 1, not \"\""},
                        Case{"render --threads 99999999999", "--threads: expected a whole number from 1, not"},
                        Case{"texture t.png --glyphs 63", "--glyphs: expected a whole number from 1 to 62, not \"63\""},
                        Case{"texture t.png --glyphs ''", "--glyphs: expected a whole number from 1 to 62, not \"\""}}) {
    // As shell redirections read left to right, stderr goes to the captured pipe first and stdout
    // then goes to /dev/null, so `output` holds only what the command wrote to stderr.
    const CommandResult r = RunNumbrell(c.args, "2>&1 >/dev/null");
    // Every case expects status 2 whether the mistake is the command, an option, a path or a
    // number, and the message text is what tells the cases apart.
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    // This passes only when the first newline is the last character, so "a\nb\n" fails with find
    // giving 1 against size 4 minus 1; on empty output both sides are npos, which leaves the check
    // above to catch silence.
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << c.args << ": one line, got " << r.output;
  }
}

}  // namespace
