// Scene files as a careless or hostile user writes them: paths that are not regular files, huge
// files, texture PNGs that lie, keys given twice, popup numbers that name a separator, and text
// that would garble a message.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "hostsim/host.h"
#include "hostsim/scene/scene.h"
#include "hostsim/scene/shown_text.h"
#include "hostsim/world.h"
#include "tests/host_fixture.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class SceneInput : public ScratchFolderTest {
 protected:

  // The message of the SceneError that loading the scene text throws; empty when it loads.
  std::string LoadError(const std::string& text) const {
    hostsim::Host host;
    try {
      hostsim::LoadSceneText(host, text, "s.json", dir.string());
    } catch (const hostsim::SceneError& e) {
      return e.what();
    }
    return "";
  }
};

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string BigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG's IHDR chunk (8-bit RGBA) for the size, checksum included.
std::string Header(std::uint32_t width, std::uint32_t height) {
  const std::string body = "IHDR" + BigEndian(width) + BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
  return BigEndian(13) + body + BigEndian(Crc32(body));
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
constexpr size_t kAfterHeader = 8 + 25;  // the signature and the IHDR chunk

TEST_F(SceneInput, PathsThatAreNotRegularFilesAreRefusedWithoutReadingThem) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: opening it to read would wait
  fs::create_directories(dir / "folder");
  fs::create_symlink("/dev/zero", dir / "zero-link");  // links are followed to what they name
  struct Case {
    std::string path;
    const char* kind;
  } cases[] = {{"/dev/zero", "a character device"},
               {(dir / "zero-link").string(), "a character device"},
               {(dir / "fifo").string(), "a FIFO"},
               {(dir / "folder").string(), "a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      hostsim::ReadSceneFile(c.path);
      ADD_FAILURE() << "no error";
    } catch (const hostsim::SceneError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + c.path + "\": not a regular file but " + c.kind);
    }
    // The texture's path is the scene's text, cut as scene text is.
    const std::string texture = LoadError(R"({"texture": ")" + c.path + R"("})");
    const std::string shown = c.path.size() > 60 ? c.path.substr(0, 60) + "..." : c.path;
    EXPECT_EQ(texture, "\"s.json\": texture: \"" + shown + "\": not a regular file but " + c.kind);
  }
}

TEST_F(SceneInput, AHugeSceneFileIsRefusedBeforeItIsRead) {
  const fs::path huge = dir / "huge.json";
  Put(huge, "{}");
  fs::resize_file(huge, hostsim::kMaxSceneFileBytes + 1);  // sparse: costs no disk
  try {
    hostsim::ReadSceneFile(huge.string());
    ADD_FAILURE() << "no error";
  } catch (const hostsim::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("\"" + huge.string() + "\": 67108865 bytes is more than the 64 MiB a file of this kind may hold"),
              std::string::npos)
        << e.what();
  }
  fs::resize_file(huge, hostsim::kMaxSceneFileBytes);  // the limit itself is read (and is no JSON)
  try {
    hostsim::ReadSceneFile(huge.string());
    ADD_FAILURE() << "no error";
  } catch (const hostsim::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("malformed JSON"), std::string::npos) << e.what();
  }
}

TEST_F(SceneInput, NestingOrValuesPastTheLimitsAreRefusedWhileParsingNamingThePlace) {
  constexpr size_t kMost = hostsim::kMaxSceneNesting;
  const auto repeated = [](const std::string& text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
  };
  const std::string deep = "nested more than " + std::to_string(kMost) + " levels deep";
  const std::string many = "more than " + std::to_string(hostsim::kMaxSceneValues) + " values";
  std::string zeros = repeated("0,", hostsim::kMaxSceneValues);
  zeros.pop_back();
  struct Case {
    const char* what;
    std::string text;
    std::string place;  // where the message says the limit was passed; empty: not refused for a limit
    std::string says;
  } cases[] = {
      // The scene's object and "parameters" are two levels.
      {"arrays up to the limit",
       R"({"parameters": {"Mode": )" + repeated("[", kMost - 2) + repeated("]", kMost - 2) + "}}", "", deep},
      {"arrays one past it", R"({"parameters": {"Mode": )" + repeated("[", kMost - 1) + repeated("]", kMost - 1) + "}}",
       "parameters.Mode[0][0][0]", deep},
      {"objects one past it", repeated(R"({"k": )", kMost + 1) + "1" + repeated("}", kMost + 1),
       "k" + repeated(".k", kMost - 1), deep},
      // The scene's object, the array and a million numbers: the number at index 999998 is one too many.
      {"a value too many", R"({"textKeys": [)" + zeros + "]}",
       "textKeys[" + std::to_string(hostsim::kMaxSceneValues - 2) + "]", many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = LoadError(c.text);
    if (c.place.empty()) {
      EXPECT_EQ(error.find(c.says), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(error.rfind("\"s.json\": " + c.place + (c.says == many ? ": " : ""), 0), 0u) << error.substr(0, 300);
    EXPECT_NE(error.find(": " + c.says), std::string::npos) << error.substr(0, 300);
  }

  // The check comes while parsing: a file of nothing but 16 MiB of brackets is refused as soon as
  // the parser is past the limit, without a level of bookkeeping for each bracket.
  const fs::path brackets = dir / "brackets.json";
  Put(brackets, std::string(std::size_t{16} << 20, '['));
  try {
    hostsim::ReadSceneFile(brackets.string());
    ADD_FAILURE() << "no error";
  } catch (const hostsim::SceneError& e) {
    EXPECT_EQ(std::string(e.what()).find("\"" + brackets.string() + "\": [0][0][0]"), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find(deep), std::string::npos) << std::string(e.what()).substr(0, 300);
  }
}

TEST_F(SceneInput, TexturePngsAreJudgedByTheirHeaderBeforeDecodingAndCorruptOnesSaySo) {
  const long limit = ProbeMaxTextureSize();
  ASSERT_GT(limit, 0);

  hostsim::World small(8, 8, PF_PixelFormat_ARGB32);
  hostsim::WritePng(*small, (dir / "small.png").string());
  const std::string png = Bytes(dir / "small.png");
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  std::string badHeader = png, badData = png;
  badHeader[20] ^= 1;            // a bit of the height, its checksum left as it was
  badData[idat + 6] ^= 0x55;     // a byte of the compressed rows, likewise
  // The same byte with the chunk's checksum made to match: data that passes every check but decoding.
  const size_t idatLength = static_cast<unsigned char>(png[idat - 2]) << 8 | static_cast<unsigned char>(png[idat - 1]);
  ASSERT_EQ(png.compare(idat - 4, 2, std::string(2, '\0')), 0) << "a chunk of less than 64 KiB";
  std::string undecodable = badData;
  undecodable.replace(idat + 4 + idatLength, 4, BigEndian(Crc32(undecodable.substr(idat, 4 + idatLength))));
  const std::string end = BigEndian(0) + "IEND" + BigEndian(Crc32("IEND"));
  const std::string limitText = std::to_string(limit);
  struct Case {
    std::string bytes;
    std::string says;  // after "\"s.json\": texture: \"<path>\": "
  } cases[] = {
      // Only a header: decoding it would fail, so the size message shows nothing was decoded.
      {kSignature + Header(static_cast<std::uint32_t>(limit) + 1, 1) + end,
       std::to_string(limit + 1) + " x 1 pixels is larger than this OpenGL takes as a texture (Max Texture Size " + limitText + ")"},
      {kSignature + Header(20000, 20000) + end,
       "20000 x 20000 pixels is larger than this OpenGL takes as a texture (Max Texture Size " + limitText + ")"},
      {kSignature + Header(0, 8) + end, "corrupt PNG image: its header says 0 x 8 pixels"},
      {badHeader, "corrupt PNG image: its header fails its checksum"},
      {badData, "corrupt PNG image: its IDAT chunk fails its checksum"},
      {undecodable, "corrupt PNG image: its data does not decode"},
      // The header promises 64 rows; the data holds 8.
      {kSignature + Header(8, 64) + png.substr(kAfterHeader), "corrupt PNG image: its data does not decode"},
      {png.substr(0, idat + 10), "corrupt PNG image: the file ends before the image does"},
      {kSignature + BigEndian(13) + "IHDR", "corrupt PNG image: it does not start with its header (IHDR)"},
      {"GIF89a", "not a PNG image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Put(dir / "t.png", c.bytes);
    const std::string error = LoadError(R"({"texture": "t.png"})");
    EXPECT_EQ(error, "\"s.json\": texture: \"" + (dir / "t.png").string() + "\": " + c.says);
    EXPECT_EQ(error.find("memory"), std::string::npos) << error;
  }
  Put(dir / "t.png", png);
  EXPECT_EQ(LoadError(R"({"texture": "t.png"})"), "") << "the untouched image loads";
}

// The process's peak memory so far, in kilobytes.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string Chunk(const std::string& type, const std::string& data) {
  return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A PNG of the header's fields whose image data is `raw` compressed as one stream.
std::string PngOf(std::uint32_t width, std::uint32_t height, char depth, char colour, char interlace,
                  const std::string& raw) {
  const std::string header = BigEndian(width) + BigEndian(height) + std::string{depth, colour, 0, 0, interlace};
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(size);
  return kSignature + Chunk("IHDR", header) + Chunk("IDAT", packed) + Chunk("IEND", "");
}

TEST_F(SceneInput, ATexturePngChunkClaimingMoreThanTheFileHoldsIsRefusedBeforeMemoryIsTakenForIt) {
  // A text chunk claiming 2 GiB in a 51-byte file had the decoder take 2.1 GB and 16 s first.
  struct Case {
    const char* type;
    std::uint32_t claimed;
  } cases[] = {{"tEXt", 0x7fffffffu}, {"tEXt", 0x40000000u}, {"iCCP", 0x7fffffffu},
               {"zTXt", 0x7fffffffu}, {"IDAT", 0x7fffffffu}, {"vpAg", 0x7fffffffu}};
  // A valid image first, so that what the host and its decoder take anyway is already in the peak.
  hostsim::World small(8, 8, PF_PixelFormat_ARGB32);
  hostsim::WritePng(*small, (dir / "t.png").string());
  ASSERT_EQ(LoadError(R"({"texture": "t.png"})"), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " claiming " + std::to_string(c.claimed) + " bytes");
    const std::string lying = kSignature + Header(8, 8) + BigEndian(c.claimed) + c.type + std::string(10, 'x');
    ASSERT_EQ(lying.size(), 51u);
    Put(dir / "t.png", lying);
    const long before = PeakKilobytes();
    EXPECT_EQ(LoadError(R"({"texture": "t.png"})"),
              "\"s.json\": texture: \"" + (dir / "t.png").string() + "\": corrupt PNG image: the file ends before the image does");
    EXPECT_LT(PeakKilobytes() - before, 256 * 1024) << "kilobytes more at the peak";
  }
}

// What the rows of the header's image inflate to, a filter byte before each row of each pass.
size_t RowBytes(size_t width, size_t height, size_t bitsPerPixel, bool interlaced) {
  const auto rows = [&](size_t columns, size_t count) { return columns && count ? count * (1 + (columns * bitsPerPixel + 7) / 8) : 0; };
  if (!interlaced) return rows(width, height);
  const size_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  size_t total = 0;
  for (const auto& p : passes) {
    const size_t columns = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const size_t count = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
    total += rows(columns, count);
  }
  return total;
}

TEST_F(SceneInput, TexturePngDataPastTheImagesLastRowIsCorrupt) {
  const std::string path = (dir / "t.png").string();
  const std::string pastLastRow = "\"s.json\": texture: \"" + path + "\": corrupt PNG image: its data goes on past the image's last row";
  const std::string short_ = "\"s.json\": texture: \"" + path + "\": corrupt PNG image: its data does not decode";
  // A 10 x 10 image whose data goes on for 64 MiB more (64 KiB compressed): it was decoded to the
  // end and shown.
  Put(dir / "t.png", PngOf(10, 10, 8, 6, 0, std::string(RowBytes(10, 10, 32, false) + (std::size_t{64} << 20), '\0')));
  EXPECT_EQ(LoadError(R"({"texture": "t.png"})"), pastLastRow);
  // Each kind of image takes exactly its rows: one byte fewer does not decode, one more is past the last row.
  struct Case {
    std::uint32_t width, height;
    char depth, colour;
    size_t bitsPerPixel;
    bool interlaced;
  } cases[] = {
      {10, 10, 8, 6, 32, false}, {13, 7, 1, 0, 1, true},  {5, 3, 16, 2, 48, true},
      {3, 9, 8, 4, 16, true},    {1, 1, 8, 6, 32, true},  {17, 33, 4, 0, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " + std::to_string(c.bitsPerPixel) +
                 " bits a pixel" + (c.interlaced ? ", interlaced" : ""));
    const size_t exact = RowBytes(c.width, c.height, c.bitsPerPixel, c.interlaced);
    for (const long more : {-1L, 0L, 1L}) {
      SCOPED_TRACE(more);
      Put(dir / "t.png", PngOf(c.width, c.height, c.depth, c.colour, c.interlaced ? 1 : 0,
                               std::string(exact + static_cast<size_t>(more), '\0')));
      EXPECT_EQ(LoadError(R"({"texture": "t.png"})"), more < 0 ? short_ : more > 0 ? pastLastRow : "");
    }
  }
}

TEST_F(SceneInput, AKeyGivenTwiceInAnObjectIsAnErrorNamingItAndItsPlace) {
  struct Case {
    const char* text;
    const char* says;  // empty: loads
  } cases[] = {
      {R"({"frames": "0-1", "frames": "0-2"})", "\"s.json\": the key \"frames\" is given twice"},
      {R"({"parameters": {"Mode": "Text", "Lowercase": true, "Mode": "Glyphs"}})",
       "\"s.json\": parameters: the key \"Mode\" is given twice"},
      {R"({"keyframes": {"Number": [{"frame": 0, "value": 1}, {"frame": 1, "value": 2, "frame": 3}]}})",
       "\"s.json\": keyframes.Number[1]: the key \"frame\" is given twice"},
      {R"({"composition": {"width": 64, "height": 64}, "textKeys": [{"frame": 0, "text": "A"}, {"frame": 2, "text": "B"}]})",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LoadError(c.text), c.says);
  }
}

TEST_F(SceneInput, APopupNumberMustNameAnItemThatIsNotASeparator) {
  const std::string items =
      "; the items are 1 \"None\", 3 \"Blank\", 4 \"Minus\", 5 \"Dollars\", 6 \"Cents\", 7 \"Euros\", 8 \"Yen\", 9 \"Percent\"";
  struct Case {
    const char* value;
    std::string says;  // empty: loads
  } cases[] = {
      {"3", ""},
      {"9", ""},
      {"2", "2 is a separator row" + items},
      {"1.5", "1.5 is not a whole number" + items},
      {"2.4", "2.4 is not a whole number" + items},
      {"0", "0 is not the number of an item" + items},
      {"10", "10 is not the number of an item" + items},
      {"-1", "-1 is not the number of an item" + items},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string where = "\"s.json\": parameters.\"Numbers/Custom Symbol/Custom Symbol\": ";
    EXPECT_EQ(LoadError(R"({"parameters": {"Numbers/Custom Symbol/Custom Symbol": )" + std::string(c.value) + "}}"),
              c.says.empty() ? "" : where + c.says);
  }
  // Keyframe values are held to the same rule.
  EXPECT_EQ(LoadError(R"({"keyframes": {"Numbers/Custom Symbol/Custom Symbol": [{"frame": 0, "value": 2}]}})"),
            "\"s.json\": keyframes.\"Numbers/Custom Symbol/Custom Symbol\"[0].value: 2 is a separator row" + items);
}

TEST_F(SceneInput, SceneTextInMessagesHasItsControlCharactersEscapedAndIsCut) {
  const std::string longName(64 * 1024, 'x');
  const std::string cut = std::string(hostsim::kShownCharacters, 'x') + "...";
  const std::string folder = "\"s.json\": texture: \"" + dir.string() + "/";
  struct Case {
    std::string text;
    std::string says;
  } cases[] = {
      {R"({"parameters": {"Mo\u001b[2Jde\n": 1}})", "\"s.json\": parameters.\"Mo\\u001B[2Jde\\n\": no control of that name"},
      {R"({"parameters": {"Mode": "Te\txt\u0085"}})", "\"s.json\": parameters.\"Mode\": \"Te\\txt\\u0085\" is not one of"},
      {R"({"frames": "0-\u0007"})", "\"s.json\": frames: \"0-\\u0007\": expected a frame range"},
      {R"({"bogus\r": 1})", "\"s.json\": \"bogus\\r\": unknown field"},
      {"{\"parameters\": {\"" + longName + "\": 1}}",
       "\"s.json\": parameters.\"" + cut + "\": no control of that name"},
      {"{\"parameters\": {\"Mode\": \"" + longName + "\"}}",
       "\"s.json\": parameters.\"Mode\": \"" + cut + "\" is not one of \"Numbers\", \"Text\", \"Glyphs\""},
      // The texture's path: the scene's folder whole, the scene's text after it cut.
      {R"({"texture": "t\u001b[2J\n.png"})", folder + "t\\u001B[2J\\n.png\": cannot read: No such file or directory"},
      {"{\"texture\": \"" + longName + "\"}", folder + cut + "\": cannot read: File name too long"},
      // Bytes that are not UTF-8 stop the JSON parser, whose message shows what it read.
      {"{\"parameters\": {\"Mode\": \"\xff\xfe\"}}", "\"s.json\": malformed JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const std::string error = LoadError(c.text);
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    for (unsigned char ch : error) EXPECT_GE(ch, 0x20) << error;
    EXPECT_LT(error.size(), 300u + dir.string().size());
  }
}

}  // namespace
