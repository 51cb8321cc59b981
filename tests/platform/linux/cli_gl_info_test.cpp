// `numbrell gl-info` prints the six GL popups as the effect filled them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/platform/linux/numbrell_command.h"

namespace {

TEST(GLInfoCommand, PrintsTheSixPopups) {
  const CommandResult run = RunNumbrell("gl-info");
  const std::string& out = run.output;
  for (const char* line : {"Vendor: ", "Renderer: llvmpipe", "OpenGL Version: 4.", "Shader Version: 4.",
                           "Max Texture Size: ", "Max Multisampling: "})
    EXPECT_NE(("\n" + out).find(std::string("\n") + line), std::string::npos) << line << " in:\n" << out;
  EXPECT_EQ(out.find("NULL"), std::string::npos) << out;
  EXPECT_EQ(run.status, 0) << out;
}

TEST(GLInfoCommand, ADisplayThatCannotBeReachedIsNoGLAndAFailure) {
  // Nothing listens on display 65000: the effect's set-up finds no GL and its popups hold nothing.
  const CommandResult unreachable =
      RunCommandLine("DISPLAY=:65000 " + std::string(NUMBRELL_CLI_PATH) + " gl-info 2>&1 >/dev/null");
  EXPECT_NE(unreachable.status, 0);
  EXPECT_NE(unreachable.output.find("numbrell: the effect found no OpenGL at set-up (X display \":65000\"); check "
                                    "that the display can be reached, or run scripts/with-display build/numbrell "
                                    "gl-info\n"),
            std::string::npos)
      << unreachable.output;
  const CommandResult reachable = RunNumbrell("gl-info", "2>&1 >/dev/null");
  EXPECT_EQ(reachable.status, 0) << "a reachable display still works: " << reachable.output;
}

}  // namespace
