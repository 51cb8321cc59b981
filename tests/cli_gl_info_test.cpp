// `numbrell gl-info` prints the six GL popups as the effect filled them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "numbrell_command.h"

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

}  // namespace
