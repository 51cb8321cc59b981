// `numbrell gl-info` prints the six GL popups as the effect filled them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[1024];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    if (pclose(p) != 0) out += "\n(exit status not 0)";
  }
  return out;
}

std::string CommandPath() {
  const std::string effect = NUMBRELL_EFFECT_PATH;
  return effect.substr(0, effect.rfind('/')) + "/numbrell";
}

TEST(GLInfoCommand, PrintsTheSixPopups) {
  // The command unloads the GL driver before it exits, which leaves a leak checker unable to
  // name (and so to pass over) the driver's own leaks; the output is what is tested here.
  const std::string out = RunCommand("ASAN_OPTIONS=detect_leaks=0 " + CommandPath() + " gl-info 2>&1");
  for (const char* line : {"Vendor: ", "Renderer: llvmpipe", "OpenGL Version: 4.", "Shader Version: 4.",
                           "Max Texture Size: ", "Max Multisampling: "})
    EXPECT_NE(("\n" + out).find(std::string("\n") + line), std::string::npos) << line << " in:\n" << out;
  EXPECT_EQ(out.find("NULL"), std::string::npos) << out;
  EXPECT_EQ(out.find("(exit status not 0)"), std::string::npos) << out;
}

}  // namespace
