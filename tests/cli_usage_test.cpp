// The command's own errors: one line and a non-zero exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct CommandResult {
  int status;
  std::string err;
};

CommandResult Numbrell(const std::string& args) {
  const std::string command = std::string(NUMBRELL_CLI_PATH) + " " + args + " 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string err;
  char buf[256];
  while (pipe && fgets(buf, sizeof buf, pipe)) err += buf;
  const int status = pipe ? pclose(pipe) : -1;
  return {status, err};
}

TEST(CommandUsage, UnknownCommandsAndOptionsGetOneLineAndFail) {
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c : {Case{"frobnicate", "unknown command 'frobnicate'"},
                        Case{"about --bogus", "--bogus"},
                        Case{"render --bpc 16", "--bpc"},
                        Case{"", "subcommand"}}) {
    const CommandResult r = Numbrell(c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << ": one line, got " << r.err;
  }
}

}  // namespace
