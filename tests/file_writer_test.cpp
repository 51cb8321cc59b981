// Files the host writes appear under their final name whole or not at all: a write whose last
// steps fail (flush to the disk, close, rename) leaves nothing behind, and any name that fits the
// folder can be written, however little room it leaves for the temporary name.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "failing_file_calls.h"
#include "hostsim/file_io.h"
#include "hostsim/world.h"
#include "tests/platform/probe.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The host's paths are UTF-8, which Windows' narrow paths are not.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

class FileWriting : public ScratchFolderTest {
 protected:
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(Utf8(entry.path().filename()));
    return names;
  }
  // The longest file name the folder takes.
  size_t LongestName() const { return LongestFileName(Utf8(dir)); }
};

TEST_F(FileWriting, AFlushCloseOrRenameThatFailsLeavesNoFileAndSaysWhy) {
  struct Case {
    FileCall call;
    int error;
  } cases[] = {{FileCall::FLUSH, EIO}, {FileCall::CLOSE, ENOSPC}, {FileCall::RENAME, EACCES}};
  const hostsim::World image(8, 8, PF_PixelFormat_ARGB32);
  const std::string path = Utf8(dir / "frame_0000.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    const ScopedFailingFileCall failing(c.call, c.error);
    try {
      hostsim::WritePng(*image, path);
      ADD_FAILURE() << "no error";
    } catch (const hostsim::FileError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + path + "\": cannot write: " + std::strerror(c.error));
    }
    EXPECT_TRUE(failing.failed()) << "the call was reached";
    EXPECT_EQ(Names(), std::vector<std::string>{}) << "no part of the file, under any name";
  }
}

TEST_F(FileWriting, EveryNameThatFitsTheFolderIsWrittenAndOneTooLongIsRefused) {
  const size_t most = LongestName();
  std::string accents;  // two bytes a character: a cut must not split one
  while (accents.size() + 2 + 4 <= most) accents += "\xC3\xA9";
  struct Case {
    const char* what;
    std::string name;
    bool fits;
  } cases[] = {
      {"the longest name", std::string(most - 4, 'n') + ".png", true},
      {"the longest name of two-byte characters", accents + ".png", true},
      {"a name of 250 characters", std::string(246, 'n') + ".png", true},
      {"one byte too long", std::string(most - 3, 'n') + ".png", false},
  };
  const hostsim::World image(8, 8, PF_PixelFormat_ARGB32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Utf8(dir / std::u8string(c.name.begin(), c.name.end()));
    try {
      hostsim::WritePng(*image, path);
      EXPECT_TRUE(c.fits);
    } catch (const hostsim::FileError& e) {
      EXPECT_FALSE(c.fits) << e.what();
      EXPECT_EQ(std::string(e.what()), "\"" + path + "\": cannot write: " + std::strerror(ENAMETOOLONG));
    }
    EXPECT_EQ(Names(), c.fits ? std::vector<std::string>{c.name} : std::vector<std::string>{});
    std::error_code ignored;  // a name too long cannot be removed either
    fs::remove(dir / std::u8string(c.name.begin(), c.name.end()), ignored);
  }
}

}  // namespace
