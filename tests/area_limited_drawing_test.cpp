// The passes draw, clear, resolve and read back only where the counter's pixels come from. Every
// frame must still be byte for byte what drawing over whole targets gives: each scene is rendered
// by the effect and by a copy of it built to draw over whole targets, on the same machine in the
// same process (llvmpipe's rounding may differ between CPUs, so no stored frame would do).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "hostsim/scene/scene.h"

namespace {

const std::string kExamples = std::string(NUMBRELL_SOURCE_DIR) + "/examples";

struct Case {
  const char* name;
  std::string scene;  // a scene file of examples/, or the scene's JSON text
  std::vector<double> frames;
  bool inFrame = true;  // some pixel of the counter lands in the frame
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string ReadExample(const std::string& file) {
  std::FILE* f = std::fopen((kExamples + "/" + file).c_str(), "rb");
  if (!f) return {};
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// The mode's own parameters with the case's put over them: a scene may not give a key twice.
std::string Parameters(const std::string& own, const std::string& extra) {
  nlohmann::json merged = nlohmann::json::parse("{" + own + "}");
  if (!extra.empty()) merged.update(nlohmann::json::parse("{" + extra + "}"));
  return merged.dump();
}

// A small frame holds the counter whole at 40 % scale; `parameters` and `keys` add to the mode's own.
std::string Numbers(const std::string& parameters, bool motionBlur = true, int width = 480, int height = 270) {
  return R"({"composition": {"width": )" + std::to_string(width) + R"(, "height": )" + std::to_string(height) +
         R"(, "frameRate": 30, "duration": 3, "motionBlur": )" + (motionBlur ? "true" : "false") + R"(},
    "texture": "numbrell_texture.png",
    "parameters": )" + Parameters(R"("Mode": "Numbers", "Integer Columns": 5, "Decimal Columns": 2, "Uniform Scale": 40,
      "Numbers/Custom Symbol/Custom Symbol": "Dollars", "Numbers/Separators/Integer Symbol": "Comma",
      "Numbers/Separators/Decimal Symbol": "Full Stop", "Position": [60, 135])", parameters) + R"(,
    "keyframes": {"Number": [{"frame": 0, "value": 0}, {"frame": 60, "value": 98765.43}]}})";
}

std::string Characters(const char* mode, const std::string& parameters, bool motionBlur = true) {
  const bool glyphs = std::string(mode) == "Glyphs";
  return std::string(R"({"composition": {"width": 480, "height": 270, "frameRate": 30, "duration": 3, "motionBlur": )") +
         (motionBlur ? "true" : "false") + R"(},
    "texture": )" + (glyphs ? R"("create")" : R"("numbrell_texture.png")") + R"(,
    "parameters": )" + Parameters(R"("Mode": ")" + std::string(mode) + R"(", "Characters/Columns": 6, "Uniform Scale": 40,
      "Position": [60, 135])" + (glyphs ? R"(, "Glyphs Total": 62)" : ""), parameters) + R"(,
    "textKeys": [{"frame": 0, "text": "Glyphs"}, {"frame": 40, "text": "Rolled"}]})";
}

std::vector<Case> Cases() {
  return {
      // The three examples and the benchmark scenes, at full size.
      {"default example, Numbers with blur", ReadExample("default.json"), {37}},
      {"text example", ReadExample("text.json"), {20}},
      {"glyphs example", ReadExample("glyphs.json"), {30}},
      {"Numbers without blur, 1080p", Numbers(R"("Uniform Scale": 100, "Position": [160, 540])", false, 1920, 1080), {37}},
      // Small frames for the settings that move what is read or drawn.
      {"Numbers, fast and slow columns blurred", Numbers(""), {0, 12, 30, 59}},
      {"Numbers, strong blur", Numbers(R"("Motion Blur Amount": 1500, "Motion Blur Samples": 40)"), {25}},
      {"Numbers without blur", Numbers("", false), {30}},
      {"Numbers, edges not repeated", Numbers(R"("GPU Repeat Edge": false)"), {12, 30}},
      {"Numbers, perspective", Numbers(R"("Perspective": 60)"), {30}},
      {"Numbers, feather", Numbers(R"("Feather Radius": 40)"), {30}},
      {"Numbers, feather map", Numbers(R"("View Feather Map": true)"), {30}},
      {"Numbers, tracking", Numbers(R"("Tracking": -150)"), {30}},
      {"Numbers, scale and height", Numbers(R"("Uniform Scale": 23.7, "Height": 160)"), {30}},
      {"Numbers, at the left and top edges", Numbers(R"("Position": [-15, 8])"), {30}},
      {"Numbers, past the right and bottom edges", Numbers(R"("Position": [400, 262])"), {30}},
      {"Numbers, off the frame", Numbers(R"("Position": [2000, 135])"), {30}, false},
      {"Text, fast and slow columns blurred", Characters("Text", R"j("Animation/Stagger (Frames Per Column)": 6)j"), {5, 20, 33}},
      {"Text without blur", Characters("Text", "", false), {20}},
      {"Text, edges not repeated", Characters("Text", R"("GPU Repeat Edge": false)"), {20}},
      {"Text, randomized columns", Characters("Text", R"("Randomize Positions": true, "Randomize Each Column": true)"), {20}},
      {"Text, perspective and feather", Characters("Text", R"("Perspective": 40, "Feather Radius": 30)"), {20}},
      {"Text, tracking, scale and height",
       Characters("Text", R"("Tracking": 80, "Uniform Scale": 31.5, "Height": 70)"), {20}},
      {"Text, at the frame's edge", Characters("Text", R"("Position": [470, 4])"), {20}},
      {"Glyphs, blurred", Characters("Glyphs", ""), {20}},
      {"Glyphs, edges not repeated", Characters("Glyphs", R"("GPU Repeat Edge": false, "Height": 250)"), {20}},
  };
}

// One frame's pixels, row by row without padding.
std::vector<std::uint8_t> Pixels(const hostsim::World& w, int bpc) {
  const PF_EffectWorld& world = *w;
  const std::size_t rowBytes = static_cast<std::size_t>(world.width) * (bpc == 32 ? 16 : 4);
  std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(world.height));
  for (A_long y = 0; y < world.height; ++y)
    std::memcpy(pixels.data() + rowBytes * static_cast<std::size_t>(y),
                static_cast<const std::uint8_t*>(world.data) + static_cast<std::ptrdiff_t>(y) * world.rowbytes, rowBytes);
  return pixels;
}

struct Frames {
  std::vector<std::vector<std::uint8_t>> pixels;
  std::vector<std::string> messages;
};

Frames Render(const std::string& effectPath, const Case& c) {
  hostsim::Host::Options options;
  options.effectPath = effectPath;
  auto host = std::make_unique<hostsim::Host>(options);
  const hostsim::Scene scene = hostsim::LoadSceneText(*host, c.scene, c.name, kExamples);
  Frames frames;
  for (const int bpc : {8, 32})
    for (const double frame : c.frames) {
      hostsim::FrameRequest request;
      request.frame = frame;
      request.bpc = bpc;
      const hostsim::FrameResult r = host->RenderFrame(*scene.instance, request);
      EXPECT_EQ(r.renderErr, 0);
      if (!r.output) {
        ADD_FAILURE() << "no output at frame " << frame;
        continue;
      }
      frames.pixels.push_back(Pixels(r.output, bpc));
      frames.messages.push_back(r.returnMsg);
    }
  return frames;
}

bool Blank(const std::vector<std::uint8_t>& pixels) {
  for (const std::uint8_t b : pixels)
    if (b) return false;
  return true;
}

class AreaLimitedDrawing : public ::testing::TestWithParam<Case> {};

TEST_P(AreaLimitedDrawing, FramesMatchDrawingOverWholeTargets) {
  const Case& c = GetParam();
  ASSERT_FALSE(c.scene.empty()) << "the scene could not be read";
  const Frames limited = Render(NUMBRELL_EFFECT_PATH, c);
  const Frames whole = Render(NUMBRELL_WHOLE_TARGET_EFFECT_PATH, c);
  ASSERT_EQ(limited.pixels.size(), whole.pixels.size());
  for (std::size_t i = 0; i < limited.pixels.size(); ++i) {
    const std::size_t perDepth = c.frames.size();
    SCOPED_TRACE(testing::Message() << "frame " << c.frames[i % perDepth] << " at " << (i < perDepth ? 8 : 32)
                                    << " bits");
    EXPECT_EQ(limited.messages[i], whole.messages[i]);
    const std::vector<std::uint8_t>& a = limited.pixels[i];
    const std::vector<std::uint8_t>& b = whole.pixels[i];
    ASSERT_EQ(a.size(), b.size());
    std::size_t first = 0;
    while (first < a.size() && a[first] == b[first]) ++first;
    EXPECT_EQ(first, a.size()) << "the frames first differ at byte " << first << " of " << a.size();
  }
  // A scene that draws nothing would compare equal without showing anything.
  bool anyDrawn = false;
  for (const auto& p : whole.pixels) anyDrawn = anyDrawn || !Blank(p);
  EXPECT_EQ(anyDrawn, c.inFrame);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, AreaLimitedDrawing, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
