// Scene files: what a scene sets in the host's project, and the errors that name the place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/scene/scene.h"
#include "tests/platform/run_program.h"
#include "tests/temp_path.h"

namespace {

namespace fs = std::filesystem;

// Error messages that name a texture path quote it with this prefix.
const std::string kExamples = std::string(NUMBRELL_SOURCE_DIR) + "/examples";
// Each command-line render must finish within this many seconds.
constexpr int kDeadlineSeconds = 180;

// Reads the single value of the instance's stream at a control index.
double Value(const hostsim::Scene& s, int index) { return s.instance->streams[static_cast<size_t>(index)].value.one(); }

// 25 fps for 2 s gives frames 0–49. The key at frame 50 lands at 50 / 25 = 2.0 s, and the text key
// at frame 10 at 0.4 s.
TEST(Scene, SetsControlsKeysTextureAndClampsWithAWarning) {
  hostsim::Host host;
  const hostsim::Scene s = hostsim::LoadSceneText(host, R"({
    "composition": {"width": 800, "height": 200, "frameRate": 25, "duration": 2, "motionBlur": true},
    "texture": "numbrell_texture.png",
    "frames": "3-7",
    "parameters": {"Mode": "Numbers", "Integer Columns": 500, "Numbers/Separators/Width": 40,
                   "Numbers/Separators/Integer Symbol": 1, "Lowercase": false,
                   "Background Color": [1, 0.5, 0], "Position": [10, 20]},
    "keyframes": {"Number": [{"frame": 0, "value": 0}, {"frame": 50, "value": 99, "interpolation": "hold"}]},
    "textKeys": [{"frame": 10, "text": "a\u20ACb"}]
  })", "inline.json", kExamples);
  EXPECT_EQ(s.comp->width, 800);
  EXPECT_TRUE(s.comp->flags & AEGP_CompFlag_ENABLE_MOTION_BLUR);
  // The composition's motionBlur turns on both the composition flag and the layer flag.
  EXPECT_TRUE(s.layer->flags & AEGP_LayerFlag_MOTION_BLUR);
  EXPECT_EQ(s.firstFrame, 3);
  EXPECT_EQ(s.lastFrame, 7);
  EXPECT_EQ(Value(s, PARAM_MODE), MODE_NUMBERS);
  // 500 is clamped to the top of 1 .. 100, and one warning is recorded.
  EXPECT_EQ(Value(s, PARAM_INTEGER_COLUMNS), 100) << "clamped to the control's range";
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_NE(s.warnings[0].find("\"Integer Columns\": 500 is outside 1 .. 100"), std::string::npos) << s.warnings[0];
  const auto& bg = s.instance->streams[PARAM_BACKGROUND_COLOR].value.v;
  // [red, green, blue] is stored alpha first, so v[2] holds green.
  EXPECT_EQ(bg[0], 1);  // alpha
  EXPECT_EQ(bg[2], 0.5);
  const auto& number = s.instance->streams[PARAM_NUMBER];
  ASSERT_EQ(number.keyframes.size(), 2u);
  EXPECT_DOUBLE_EQ(number.keyframes[1].time, 2.0);
  // "hold" sets the key's incoming interpolation.
  EXPECT_EQ(number.keyframes[1].inInterpolation, hostsim::KeyInterpolation::HOLD);
  ASSERT_EQ(s.layer->markers.size(), 1u);
  EXPECT_EQ(s.layer->markers[0].comment, u"a\u20ACb");
  EXPECT_DOUBLE_EQ(s.layer->markers[0].time, 0.4);

  // The texture control holds the texture layer's id, which FindLayer resolves. The texture layer
  // is not shown, and its source keeps the PNG's width.
  const hostsim::Layer* texture = s.comp->FindLayer(static_cast<A_long>(Value(s, PARAM_SOURCE_TEXTURE)));
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(texture->flags & AEGP_LayerFlag_VIDEO_ACTIVE) << "the texture layer is not shown itself";
  EXPECT_EQ(texture->source->width, 1000);
}

// In Glyphs mode, "create" fills the glyph texture control and leaves the plain one at 0. 62
// glyphs give 6200 rows, 100 per glyph.
TEST(Scene, CreateBuildsTheGlyphColumnInGlyphsMode) {
  hostsim::Host host;
  const hostsim::Scene s = hostsim::LoadSceneText(
      host, R"({"texture": "create", "parameters": {"Mode": "Glyphs", "Glyphs Total": 62}})", "g.json", "");
  EXPECT_EQ(Value(s, PARAM_SOURCE_TEXTURE), 0);
  const hostsim::Layer* texture = s.comp->FindLayer(static_cast<A_long>(Value(s, PARAM_SOURCE_TEXTURE_GLYPH)));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->source->width, 100);
  EXPECT_EQ(texture->source->height, 6200);
}

// Each bad scene must throw a SceneError whose message is one line. The message names the place:
// file, field path and index.
TEST(Scene, ErrorsNameThePlace) {
  struct Case {
    const char* text;
    std::string message;
  } cases[] = {
      {R"({"parameters": {)", "\"bad.json\": malformed JSON"},
      {R"({"paramaters": {}})", "\"bad.json\": \"paramaters\": unknown field"},
      {R"({"parameters": {"Nope": 1}})", "parameters.\"Nope\": no control of that name"},
      {R"({"parameters": {"Mode": true}})", "parameters.\"Mode\": expected a number, found boolean"},
      {R"({"parameters": {"Mode": "Digits"}})", "\"Digits\" is not one of \"Numbers\", \"Text\", \"Glyphs\""},
      {R"({"parameters": {"Separators/Width": 3}})",
       "write \"Numbers/Separators/Width\" or \"Timer/Separators/Width\""},
      {R"({"parameters": {"Source Texture": 1}})", "parameters.\"Source Texture\": not a control with a value"},
      {R"({"parameters": {"Lowercase": 1}})", "parameters.\"Lowercase\": expected true or false"},
      {R"({"parameters": {"Background Color": [1, 0]}})", "expected [red, green, blue]"},
      {R"({"keyframes": {"Number": [{"frame": 0}]}})", "keyframes.\"Number\"[0]: a keyframe needs frame and value"},
      {R"({"keyframes": {"Number": [{"frame": 0, "value": 1, "interpolation": "cubic"}]}})",
       "keyframes.\"Number\"[0].interpolation: expected"},
      {R"({"textKeys": [{"frame": 0, "text": 5}]})", "textKeys[0].text: expected a string"},
      {R"({"texture": "missing.png"})", "\"bad.json\": texture: \"" + kExamples + "/missing.png\": cannot read"},
      {R"({"texture": 3})", "texture: expected \"create\" or the path"},
      {R"({"frames": "9-2"})", "frames: \"9-2\" holds no frames"},
      {R"({"frames": "0-120"})", "frames: \"0-120\" goes past the composition's end: the composition has frames 0-119"},
      {R"({"frames": "2147483647-2147483648"})", "frames: \"2147483647-2147483648\" goes past the composition's end"},
      {R"({"frames": " 1 - 1 "})", "frames: \" 1 - 1 \": expected a frame range"},
      {R"({"frames": "+0-+1"})", "frames: \"+0-+1\": expected a frame range"},
      {R"({"frames": ""})", "frames: nothing given: expected a frame range"},
      {R"({"parameters": {"Number": 1e400}})", "\"bad.json\": number overflow parsing '1e400'"},
      {R"({"texture": "default.json"})", "\"bad.json\": texture: \"" + kExamples + "/default.json\": not a PNG image"},
      // Cut at the NUL the path would name the example texture, which loads.
      {R"({"texture": "numbrell_texture.png\u0000.txt"})", "\"bad.json\": texture: the path holds a NUL character"},
      {R"({"composition": {"width": 0}})", "composition.width: expected a whole number"},
      {R"({"composition": {"frameRate": "fast"}})", "composition.frameRate: expected a number, found string"},
      {R"({"composition": {"duration": 0}})", "composition.duration: expected more than 0 and at most 3600 seconds, found 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh host per case, so no case sees another's project.
    hostsim::Host host;
    try {
      hostsim::LoadSceneText(host, c.text, "bad.json", kExamples);
      // Reached only when loading did not throw.
      ADD_FAILURE() << "no error";
    } catch (const hostsim::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line: " << e.what();
    }
  }
}

// The warning prints the value as written, every digit kept, and then the value used instead.
TEST(Scene, OutOfRangeWarningsShowEveryDigitOfTheValueGiven) {
  struct Case {
    const char* parameters;
    const char* warning;
  } cases[] = {
      // The Number's limits are held in single precision: 1e12 becomes 999999995904.
      {R"("Number": 1000000000001)", "1000000000001 is outside -999999995904 .. 999999995904; using 999999995904"},
      {R"("Number": -1234567890123.5)", "-1234567890123.5 is outside -999999995904 .. 999999995904; using -999999995904"},
      {R"("Background Opacity": 100.000001)", "100.000001 is outside 0 .. 100; using 100"},
      {R"("Number Multiplier": 0.000123456789)", "0.000123456789 is outside 1 .. 1000000; using 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    hostsim::Host host;
    const hostsim::Scene s =
        hostsim::LoadSceneText(host, std::string(R"({"parameters": {)") + c.parameters + "}}", "w.json", "");
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_NE(s.warnings[0].find(c.warning), std::string::npos) << s.warnings[0];
  }
}

// The shipped examples load with no warning and span more than one frame.
TEST(Scene, ExamplesLoadWithoutWarnings) {
  for (const char* name : {"default.json", "text.json", "glyphs.json"}) {
    SCOPED_TRACE(name);
    hostsim::Host host;
    const hostsim::Scene s = hostsim::LoadScene(host, kExamples + "/" + name);
    EXPECT_TRUE(s.warnings.empty());
    EXPECT_GT(s.lastFrame, s.firstFrame);
  }
}

// The scene file sits beside the output path, so the folder does not exist before the run. A
// failed render must leave it absent, return non-zero and print the scene error.
TEST(RenderCommand, ABadSceneWritesNothingAndFails) {
  const fs::path dir = ProcessTempPath("bad");
  const fs::path scene = dir.string() + ".json";
  std::ofstream(scene) << R"({"parameters": {"Nope": 1}})";
  const CommandResult run = RunProgram({NUMBRELL_CLI_PATH, "render", scene.string(), "-o", dir.string()}, kDeadlineSeconds);
  EXPECT_NE(run.status, 0);
  EXPECT_FALSE(fs::exists(dir)) << "no folder and no frame on error";
  EXPECT_NE(run.output.find("parameters.\"Nope\": no control of that name"), std::string::npos) << run.output;
  fs::remove(scene);
}

// Frames 2–4 at 32 bpc on two threads give four-digit frame names and a contact sheet. The absence
// of frame_0001 shows that the range was honoured.
TEST(RenderCommand, WritesEveryFrameAndAContactSheet) {
  const fs::path dir = ProcessTempPath("out");
  const CommandResult run = RunProgram({NUMBRELL_CLI_PATH, "render", kExamples + "/text.json", "--frames", "2-4", "--bpc",
                                        "32", "--threads", "2", "-o", dir.string()},
                                       kDeadlineSeconds);
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* name : {"frame_0002.png", "frame_0003.png", "frame_0004.png", "contact.png"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_FALSE(fs::exists(dir / "frame_0001.png"));
  fs::remove_all(dir);
}

}  // namespace
