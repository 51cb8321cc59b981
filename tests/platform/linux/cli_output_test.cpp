// The command's own output: a write of it that fails is the command's failure, and a path in its
// last line is quoted with its control characters escaped, so that it stays one line and never
// reaches the terminal as a command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform/linux/numbrell_command.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class CommandOutput : public ScratchFolderTest {
 protected:
  // Four tiny frames (0-3).
  std::string TinyScene() const {
    return WriteFile("tiny.json", R"({"composition": {"width": 48, "height": 16, "frameRate": 4, "duration": 1}})");
  }
};

TEST_F(CommandOutput, OutputThatCannotBeWrittenIsAnErrorNotLostQuietly) {
  const std::string scene = TinyScene();
  for (const std::string& args : {std::string("about"), "controls " + scene, std::string("gl-info"),
                                 "texture " + (dir / "grid.png").string(),
                                 "render " + scene + " --frames 0-0 -o " + (dir / "out").string()}) {
    SCOPED_TRACE(args);
    const CommandResult run = RunNumbrell(args, "2>&1 >/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "numbrell: cannot write the output: No space left on device\n");
  }
}

TEST_F(CommandOutput, APathInTheLastLineIsQuotedAndEscaped) {
  // A name that would clear the screen and split the line; the shell makes it from printf's escapes.
  const std::string made = "\"" + dir.string() + "/$(printf 'a\\033[2Jb\\nc')";
  const std::string shown = "\"" + dir.string() + "/a\\u001B[2Jb\\nc";
  const std::string scene = TinyScene();
  struct Case {
    std::string args;
    std::string says;
  } cases[] = {
      {"render " + scene + " --frames 0-1 -o " + made + "\"", "numbrell: 2 frames written to " + shown + "\"\n"},
      {"texture " + made + ".png\"", "numbrell: 1000 x 1000 texture written to " + shown + ".png\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CommandResult run = RunNumbrell(c.args, "2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, c.says);
  }
  EXPECT_TRUE(fs::exists(dir / "a\033[2Jb\nc" / "frame_0001.png")) << "the folder itself has the name as given";
}

}  // namespace
