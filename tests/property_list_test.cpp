#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "effect/out_flags.h"
#include "effect/property_list.h"
#include "hostsim/pipl.h"
#include "hostsim/platform/effect_library.h"

namespace {

TEST(PropertyList, Is290BytesAndReadsBack) {
  const PropertyList bytes = BuildPropertyList();
  ASSERT_EQ(bytes.size(), 290u);
  // The vendor code is stored as a little-endian integer, so its characters appear reversed.
  EXPECT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 14), "MIB8");

  std::string error;
  auto info = hostsim::ParsePipl({bytes.begin(), bytes.end()}, &error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->propertyCount, 12);
  EXPECT_EQ(info->kind, FourCharCode("eFKT"));
  EXPECT_EQ(info->name, "Numbrell");
  EXPECT_EQ(info->category, "Zentrovia Tooling");
  EXPECT_EQ(info->entryPoint, "EffectMain");
  EXPECT_EQ(info->matchName, "ZTNBRWFR");
  EXPECT_EQ(info->version, 0x88001u);
  EXPECT_EQ(info->specMajor, 13u);
  EXPECT_EQ(info->specMinor, 25u);
  EXPECT_EQ(info->outFlags, static_cast<std::uint32_t>(kEffectOutFlags));
  EXPECT_EQ(info->outFlags2, static_cast<std::uint32_t>(kEffectOutFlags2));
  EXPECT_EQ(info->aeFlags, 0u);
}

// Where the host reads it: the ".pipl" section on Linux, the "PIPL" resource on Windows.
TEST(PropertyList, LibrarySectionHoldsTheSameBytes) {
  std::string error;
  auto section = hostsim::ReadEffectPropertyList(NUMBRELL_EFFECT_PATH, &error);
  const PropertyList bytes = BuildPropertyList();
  EXPECT_EQ(section, std::vector<std::uint8_t>(bytes.begin(), bytes.end())) << error;
}

// A library that is not there is reported as missing, not as a file of the wrong kind.
TEST(PropertyList, AMissingLibraryIsNamedAsMissing) {
  std::string error;
  EXPECT_TRUE(hostsim::ReadEffectPropertyList(std::string(NUMBRELL_EFFECT_PATH) + ".missing", &error).empty());
  EXPECT_NE(error.find(".missing"), std::string::npos) << error;
  // The system's words for a missing file differ; what it is not must not be said.
  EXPECT_EQ(error.find("not an ELF file"), std::string::npos) << error;
  EXPECT_EQ(error.find("no PIPL resource"), std::string::npos) << error;
}

// The path is named quoted, its control characters escaped: the message stays one line and sends
// nothing to a terminal.
TEST(PropertyList, ALibraryPathIsNamedQuotedAndEscaped) {
  std::string error;
  const std::string path = std::string(NUMBRELL_EFFECT_PATH) + "\x1b[2J\nx";
  EXPECT_TRUE(hostsim::ReadEffectPropertyList(path, &error).empty());
  EXPECT_EQ(error.find_first_of("\x1b\n"), std::string::npos) << error;
  EXPECT_NE(error.find("\\u001B[2J\\nx\": "), std::string::npos) << error;
}

// The Windows resource file carries the same bytes as 16-bit little-endian words.
TEST(PropertyList, WindowsResourceMatches) {
  std::ifstream rc(std::string(NUMBRELL_SOURCE_DIR) + "/effect/Numbrell.rc");
  ASSERT_TRUE(rc) << "effect/Numbrell.rc is missing";
  std::stringstream text;
  text << rc.rdbuf();
  const std::string body = text.str().substr(text.str().find("BEGIN"));
  std::vector<std::uint8_t> words;
  std::regex word("0x([0-9A-Fa-f]{4})");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), word); it != std::sregex_iterator(); ++it) {
    unsigned v = std::stoul((*it)[1].str(), nullptr, 16);
    words.push_back(static_cast<std::uint8_t>(v & 0xff));
    words.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  const PropertyList bytes = BuildPropertyList();
  EXPECT_EQ(words, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_NE(text.str().find("16000 PIPL"), std::string::npos);
}

}  // namespace
