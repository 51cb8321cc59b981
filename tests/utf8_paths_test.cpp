// Paths are UTF-8 from the command line to every file: a scene, texture and output folder named
// with accented and CJK characters are found, read and written, and messages name them as given.
// On Windows this takes the command line in UTF-16 and every path made through one helper
// (hostsim/utf8_path.h), which the ANSI code page would otherwise mangle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostsim/host.h"
#include "hostsim/scene/scene.h"
#include "hostsim/utf8_path.h"
#include "tests/platform/run_program.h"

namespace {

namespace fs = std::filesystem;
using hostsim::PathFromUtf8;
using hostsim::Utf8Of;

const std::string kTexture = std::string(NUMBRELL_SOURCE_DIR) + "/examples/numbrell_texture.png";
constexpr int kDeadlineSeconds = 180;

// Names with a character of the Latin-1 code page and characters of none of the single-byte ones.
const std::string kFolder = "scènes_日本";
const std::string kSceneName = "scène_日本.json";
const std::string kTextureName = "téx_日本.png";
const std::string kOutName = "out_é_日本";

// A folder of its own, named in UTF-8, with the scene and its texture in it.
class Utf8Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = Utf8Of(fs::temp_directory_path() / PathFromUtf8(kFolder + "_" + test->name()));
    fs::remove_all(PathFromUtf8(dir));
    ASSERT_TRUE(fs::create_directories(PathFromUtf8(dir)));
    fs::copy_file(PathFromUtf8(kTexture), PathFromUtf8(In(kTextureName)));
  }
  void TearDown() override { fs::remove_all(PathFromUtf8(dir)); }

  std::string In(const std::string& name) const { return Utf8Of(PathFromUtf8(dir) / PathFromUtf8(name)); }

  // A small Text-mode scene over the given texture; returns its path.
  std::string WriteScene(const std::string& texture) const {
    const std::string path = In(kSceneName);
    std::ofstream(PathFromUtf8(path), std::ios::binary)
        << R"({"composition": {"width": 96, "height": 54, "frameRate": 30, "duration": 1}, "frames": "0-1",)"
        << R"( "parameters": {"Mode": "Text"}, "texture": ")" << texture << "\"}";
    return path;
  }

  std::string dir;
};

TEST_F(Utf8Paths, ASceneReadsItsTextureBesideIt) {
  // As written in the file, and with the é escaped: JSON gives the same text either way.
  for (const std::string& texture : {kTextureName, std::string("t\\u00e9x_\\u65e5\\u672c.png")}) {
    hostsim::Host host;
    try {
      const hostsim::Scene scene = hostsim::LoadScene(host, WriteScene(texture));
      const hostsim::Layer* layer = scene.comp->FindLayer(static_cast<A_long>(
          hostsim::FindControlStream(*scene.instance, "Source Texture")->value.one()));
      ASSERT_NE(layer, nullptr) << texture;
      EXPECT_EQ(layer->source->name, kTextureName) << "the footage is named by its file, in UTF-8";
      EXPECT_EQ(layer->source->width, 1000) << texture;
    } catch (const hostsim::SceneError& e) {
      ADD_FAILURE() << texture << ": " << e.what();
    }
  }
}

TEST_F(Utf8Paths, TheCommandRendersFromAndToFoldersSoNamed) {
  const std::string scene = WriteScene(kTextureName), out = In(kOutName);
  const CommandResult run = RunProgram({NUMBRELL_CLI_PATH, "render", scene, "-o", out}, kDeadlineSeconds);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("numbrell: 2 frames written to \"" + out + "\""), std::string::npos)
      << "the folder named as given\n"
      << run.output;
  for (const char* file : {"frame_0000.png", "frame_0001.png", "contact.png"})
    EXPECT_TRUE(fs::is_regular_file(PathFromUtf8(out) / file)) << file << "\n" << run.output;
  // Nothing went under another spelling of the name.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(PathFromUtf8(dir))) ++entries;
  EXPECT_EQ(entries, 3) << "the scene, the texture and the output folder";
}

TEST_F(Utf8Paths, MessagesNameFilesAsGiven) {
  struct Case {
    std::string scene, expected;
  };
  const std::string missingScene = In("nø_scène_日本.json");
  const Case cases[] = {
      {missingScene, "numbrell: \"" + missingScene + "\": cannot read: No such file or directory"},
      {WriteScene("nø_téx_日本.png"),
       "\"" + In(kSceneName) + "\": texture: \"" + In("nø_téx_日本.png") + "\": cannot read: No such file or directory"},
  };
  for (const Case& c : cases) {
    const CommandResult run =
        RunProgram({NUMBRELL_CLI_PATH, "render", c.scene, "-o", In(kOutName)}, kDeadlineSeconds);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << "expected: " << c.expected << "\n" << run.output;
    EXPECT_FALSE(fs::exists(PathFromUtf8(In(kOutName)))) << "nothing written";
  }
}

}  // namespace
