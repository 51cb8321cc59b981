// `numbrell controls SCENE`: the panel after the controls update, as text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/linux/numbrell_command.h"

namespace {

namespace fs = std::filesystem;

// The pid in the file name keeps test processes that run at once from sharing a scene file, and
// the file is removed before the result is returned, whatever the exit status.
CommandResult Controls(const std::string& sceneText) {
  const fs::path scene = fs::temp_directory_path() / ("numbrell_controls_" + std::to_string(::getpid()) + ".json");
  std::ofstream(scene) << sceneText;
  CommandResult run = RunNumbrell("controls " + scene.string());
  fs::remove(scene);
  return run;
}

// The line of the control with that name (first match), or empty.
std::string Line(const std::string& out, const std::string& start) {
  // This walks the output one line at a time; on the last line `end` is npos, so substr takes the
  // rest of the text and the break ends the loop.
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    std::string line = out.substr(at, end - at);
    // Leading spaces are skipped before the prefix test, since `rfind(start, 0) == 0` only asks
    // whether the line starts with `start`; an all-space line is passed over.
    if (line.find_first_not_of(' ') != std::string::npos && line.substr(line.find_first_not_of(' ')).rfind(start, 0) == 0)
      return line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

TEST(ControlsCommand, ShowsVisibilityEnabledStateAndValues) {
  const CommandResult run = Controls(R"({"parameters": {"Mode": "Text", "Characters/Columns": 5}})");
  ASSERT_EQ(run.status, 0) << run.output;
  struct Expect {
    const char* control;
    bool hidden, disabled;
    const char* value;
  };
  // A trailing space in a name such as "Source Texture " stops it matching "Source Texture Glyph"
  // first, and an empty value is always found, so those rows check only the two flags.
  const Expect rows[] = {
      {"Mode", false, false, "= \"Text\""},
      {"Source Texture ", false, false, "= none"},
      {"Source Texture Glyph", true, false, ""},
      {"note  \"Numbrell texture required,\"", false, true, ""},
      {"Number ", true, false, ""},
      {"Columns", false, false, "= 5"},
      {"Order Modifier", false, true, "= \"None\""},
      {"Pow Factor", false, false, ""},
      {"Overshoot", false, true, ""},
      {"Glyphs Total", true, false, ""},
      {"Time ", true, false, ""},
  };
  for (const Expect& e : rows) {
    const std::string line = Line(run.output, e.control);
    ASSERT_FALSE(line.empty()) << e.control << "\n" << run.output;
    // The flags are compared both ways: a visible control must not show "[hidden]" and an enabled
    // one must not show "[disabled]".
    EXPECT_EQ(line.find("[hidden]") != std::string::npos, e.hidden) << line;
    EXPECT_EQ(line.find("[disabled]") != std::string::npos, e.disabled) << line;
    EXPECT_NE(line.find(e.value), std::string::npos) << line;
  }
}

// A parameter name the panel does not have must fail the command, and the message must give the
// field's path in the scene, `parameters."Nope"`.
TEST(ControlsCommand, ABadSceneFailsWithTheField) {
  const CommandResult run = Controls(R"({"parameters": {"Nope": 1}})");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("parameters.\"Nope\": no control of that name"), std::string::npos) << run.output;
}

}  // namespace
