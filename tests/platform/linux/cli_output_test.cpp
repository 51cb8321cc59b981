// The command's own output: a write of it that fails is the command's failure, and every name in
// every line it prints is quoted with its control characters escaped, so that a line stays one
// line and nothing reaches the terminal as a command; scene text is cut after 60 characters.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/world.h"
#include "tests/platform/linux/numbrell_command.h"
#include "tests/platform/run_program.h"
#include "tests/scoped_env.h"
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

// Standard error goes into the captured output and standard output to /dev/full, where every write
// fails with "No space left on device". Each case is expected to print on standard output, the
// help texts included, so each must end with status 1 and that single line instead of passing
// silently.
TEST_F(CommandOutput, OutputThatCannotBeWrittenIsAnErrorNotLostQuietly) {
  const std::string scene = TinyScene();
  // The render case asks for one frame (0-0) only, so its run stays short; "render --help" checks
  // the subcommand's help as well as the top-level one.
  for (const std::string& args : {std::string("about"), "controls " + scene, std::string("gl-info"),
                                 "texture " + (dir / "grid.png").string(),
                                 "render " + scene + " --frames 0-0 -o " + (dir / "out").string(),
                                 std::string("--help"), std::string("render --help")}) {
    SCOPED_TRACE(args);
    // The shell applies redirections in order: standard error is pointed at the captured stream
    // before standard output is moved to /dev/full. The other way round, both would go to
    // /dev/full and the expected line could not be seen.
    const CommandResult run = RunNumbrell(args, "2>&1 >/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "numbrell: cannot write the output: No space left on device\n");
  }
}

// A name that would clear the screen and split the line, and how a line shows it.
const std::string kHostile = "sc\033[2Jx\nfake";
const std::string kShown = "sc\\u001B[2Jx\\nfake";

// Splits on '\n' without keeping an empty last piece: "a\nb\n" gives {"a", "b"}, "a\n\nb" gives
// {"a", "", "b"}, and an empty output gives no lines at all.
std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < output.size(); at = end + 1) {
    end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(at, end - at));
  }
  return lines;
}

// Whether the line holds a control character as it is: C0, DEL, or C1 (U+0080 .. U+009F in UTF-8).
bool HoldsAControlCharacter(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    // Tab, CR and ESC are all below 0x20, so any of them left raw in a line counts.
    if (c < 0x20 || c == 0x7F) return true;
    // A C1 character is encoded as 0xC2 followed by 0x80..0x9F, so a following byte below 0xA0 is
    // enough: U+009B comes out as C2 9B and is caught, while U+00A0 (C2 A0) is not.
    if (c == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) < 0xA0) return true;
  }
  return false;
}

// The hostile name goes into file names, scene text, arguments and DISPLAY. For every case, no
// line may hold a raw control character, and one line must hold the quoted, escaped form.
TEST_F(CommandOutput, EveryNameInEveryLineIsQuotedAndEscapedAndSceneTextIsCut) {
  const std::string d = dir.string() + "/";
  const std::string tiny = TinyScene();
  const std::string longText(64 * 1024, 'x');  // scene text is cut; a path the user typed is not
  // Sixty characters of scene text followed by "...": the form the 64 KiB texture name is expected
  // to take once it is cut.
  const std::string cutText = std::string(60, 'x') + "...";
  // Scenes named and holding names as a hostile user would make them.
  WriteFile(kHostile + ".json", R"({"composition": {"width": 48, "height": 1}})");
  // A width of 30000 is within the scene's own bound but over the GL's limit, so the refusal names
  // this file.
  WriteFile(kHostile + "-wide.json",
            R"({"composition": {"width": 30000, "height": 16, "frameRate": 1, "duration": 1}})");
  // An opacity of 200 brings a warning rather than a refusal, so the command goes on to print its
  // panel. That panel lists the texture whose name in the scene text holds the same control
  // characters.
  WriteFile(kHostile + "-clamped.json",
            R"({"texture": "sc\u001b[2Jx\nfake.png", "parameters": {"Background Opacity": 200}})");
  hostsim::World texture(8, 8, PF_PixelFormat_ARGB32);
  // This is the texture the clamped scene names, resolved against the scene's folder, so that the
  // scene loads and its panel can show the name.
  hostsim::WritePng(*texture, d + kHostile + ".png");
  const std::string missing = WriteFile("missing.json", R"({"texture": "sc\u001b[2Jx\nfake-missing.png"})");
  // The texture name is relative, so the printed path keeps the scene's folder whole and cuts only
  // the part that came from the scene text.
  const std::string longTexture = WriteFile("long.json", R"({"texture": ")" + longText + R"("})");
  ASSERT_EQ(::mkfifo((d + kHostile + "-fifo").c_str(), 0600), 0);
  // Makes frame_0000.png a folder inside the -blocked folder, so the folder itself can be used
  // while the first frame's write fails with "Is a directory".
  fs::create_directories(d + kHostile + "-blocked/frame_0000.png");  // a folder where a frame goes

  const std::string cli = NUMBRELL_CLI_PATH;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string says;           // one line holds this
    int lines;                  // how many lines; -1: any number
    const char* display = nullptr;  // DISPLAY for the command; none: as it is
  } cases[] = {
      {"a refused scene", {cli, "render", d + kHostile + ".json"},
       "numbrell: \"" + d + kShown + ".json\": composition.height: expected a whole number 4 .. 30000", 1},
      {"a scene wider than the GL draws", {cli, "render", d + kHostile + "-wide.json", "-o", d + "out"},
       "numbrell: \"" + d + kShown + "-wide.json\": composition: 30000 x 16 is larger", 1},
      {"a warning and a texture layer's name", {cli, "controls", d + kHostile + "-clamped.json"},
       "numbrell: warning: \"" + d + kShown + "-clamped.json\": parameters.\"Background Opacity\": 200 is outside", -1},
      {"the panel", {cli, "controls", d + kHostile + "-clamped.json"}, "= \"" + kShown + ".png\"", -1},
      {"a texture that is missing", {cli, "render", missing},
       "numbrell: \"" + missing + "\": texture: \"" + d + kShown +
           "-missing.png\": cannot read: No such file or directory",
       1},
      {"a texture named by 64 KiB of scene text", {cli, "render", longTexture},
       "numbrell: \"" + longTexture + "\": texture: \"" + d + cutText + "\": cannot read: File name too long", 1},
      {"an output folder that is a FIFO", {cli, "render", tiny, "-o", d + kHostile + "-fifo"},
       "numbrell: \"" + d + kShown + "-fifo\": cannot write frames there: it is a FIFO, not a folder", 1},
      {"an output folder of a 64 KiB name", {cli, "render", tiny, "-o", d + longText},
       "numbrell: \"" + d + longText + "\": cannot write frames there: File name too long", 1},
      {"a frame that cannot be written", {cli, "render", tiny, "--frames", "0-0", "-o", d + kHostile + "-blocked"},
       "numbrell: \"" + d + kShown + "-blocked/frame_0000.png\": cannot write: Is a directory", 2},
      {"the count line after it", {cli, "render", tiny, "--frames", "0-0", "-o", d + kHostile + "-blocked"},
       "numbrell: 0 of 1 frames written to \"" + d + kShown + "-blocked\", no contact sheet", 2},
      {"frames written", {cli, "render", tiny, "--frames", "0-1", "-o", d + kHostile},
       "numbrell: 2 frames written to \"" + d + kShown + "\"", 1},
      {"a texture that cannot be written", {cli, "texture", d + kHostile + "-none/grid.png"},
       "numbrell: \"" + d + kShown + "-none/grid.png\": cannot write: No such file or directory", 1},
      {"a texture written", {cli, "texture", d + kHostile + "-grid.png"},
       "numbrell: 1000 x 1000 texture written to \"" + d + kShown + "-grid.png\"", 1},
      {"an unknown command", {cli, kHostile}, "numbrell: unknown command \"" + kShown + "\" (try --help)", 1},
      {"an argument not expected", {cli, "about", kHostile}, kShown, 1},
      {"the X display", {cli, "render", tiny, "-o", d + "out"}, "(X display \"" + kShown + "\")", -1, kHostile.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ScopedEnv> display;
    // A ScopedEnv is made only for a case that names a display, and the optional destroys it at
    // the end of that case's pass.
    if (c.display) display.emplace("DISPLAY", c.display);
    const CommandResult run = RunProgram(c.args, 120);
    ASSERT_FALSE(run.output.empty());
    // Every answer, success or failure, must end in a newline, so an escaped newline inside a name
    // is never taken for the end of a line.
    EXPECT_EQ(run.output.back(), '\n');
    const std::vector<std::string> lines = Lines(run.output);
    // A count of -1 is left for the panel cases, which print a line per control and so have no
    // fixed count.
    if (c.lines >= 0) {
      EXPECT_EQ(lines.size(), static_cast<size_t>(c.lines)) << run.output.substr(0, 2000);
    }
    bool said = false;
    for (const std::string& line : lines) {
      // Every line is checked, not just the one that matches, so a name printed unescaped anywhere
      // else still fails the case.
      EXPECT_FALSE(HoldsAControlCharacter(line)) << line.substr(0, 2000);
      said = said || line.find(c.says) != std::string::npos;
    }
    EXPECT_TRUE(said) << run.output.substr(0, 2000);
  }
  // The "frames written" case rendered into the raw name, so the folder on disk has the name as
  // given while only its printed form is escaped.
  EXPECT_TRUE(fs::exists(d + kHostile + "/frame_0001.png")) << "the folder itself has the name as given";
  EXPECT_TRUE(fs::exists(d + kHostile + "-grid.png"));
}

}  // namespace
