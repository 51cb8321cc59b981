// Texture PNGs reach the decoder only once the host's own check has passed every chunk of the
// file, checksum included: the decoder of its own would warn of a failed checksum in an ancillary
// chunk and go on, and checks a chunk's checksum only after it has taken in the chunk's data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "hostsim/file_io.h"
#include "hostsim/png_file.h"
#include "tests/scratch_folder.h"

namespace {

std::string BigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Packed(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(size);
  return packed;
}

struct Chunk {
  std::string type, data;
  std::string Bytes(bool checksumFails) const {
    const std::string body = type + data;
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    if (checksumFails) crc ^= 0x00010000u;
    return BigEndian(static_cast<std::uint32_t>(data.size())) + body + BigEndian(crc);
  }
};

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// Three by two opaque pixels, each of its own colour, as 0xAARRGGBB.
const std::vector<std::uint32_t> kPixels = {0xFF102030, 0xFF405060, 0xFF708090,
                                            0xFFA0B0C0, 0xFFD0E0F0, 0xFF0A0B0C};

// A 3 x 2 RGBA image with chunks of most kinds: critical and ancillary, known and private, text
// before and after the image data, which is split between two chunks.
std::vector<Chunk> Chunks(char compressionMethod = 0) {
  std::string raw;
  for (int y = 0; y < 2; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < 3; ++x) {
      const std::uint32_t p = kPixels[static_cast<size_t>(y * 3 + x)];
      raw += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p), static_cast<char>(p >> 24)};
    }
  }
  const std::string image = Packed(raw);
  const size_t half = image.size() / 2;
  return {{"IHDR", BigEndian(3) + BigEndian(2) + std::string{8, 6, compressionMethod, 0, 0}},
          {"tIME", std::string("\x07\xea\x01\x02\x03\x04\x05", 7)},
          {"PLTE", std::string("\x10\x20\x30\x40\x50\x60", 6)},  // a suggested palette
          {"tEXt", std::string("Title\0numbers", 13)},
          {"zTXt", std::string("Comment\0\0", 9) + Packed("rolled by hand")},
          {"iTXt", std::string("Author\0\0\0en\0\0", 13) + "someone"},
          {"nuMb", "private"},
          {"IDAT", image.substr(0, half)},
          {"IDAT", image.substr(half)},
          {"tEXt", std::string("Software\0none", 13)},
          {"IEND", ""}};
}

// The file of the chunks, the checksum of the one at `failing` (if any) wrong.
std::string PngOf(const std::vector<Chunk>& chunks, size_t failing = SIZE_MAX) {
  std::string png = kSignature;
  for (size_t i = 0; i < chunks.size(); ++i) png += chunks[i].Bytes(i == failing);
  return png;
}

class PngChecksums : public ScratchFolderTest {
 protected:
  std::string Put(const std::string& bytes) const {
    const std::string path = (dir / "t.png").string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // ReadPng's error after the file's name, however the name is shown; empty where it decodes, with
  // the pixels it decoded.
  std::string ReadError(const std::string& bytes, std::vector<std::uint32_t>* pixels = nullptr) const {
    const std::string path = Put(bytes);
    try {
      cairo_surface_t* image = hostsim::ReadPng(path);
      if (pixels) {
        const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (int y = 0; y < height; ++y) {
          const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(image));
          pixels->insert(pixels->end(), row, row + width);
        }
      }
      cairo_surface_destroy(image);
      return "";
    } catch (const hostsim::FileError& e) {
      const std::string message = e.what();
      const size_t after = message.find(": ", message.find("t.png"));
      return after == std::string::npos ? message : message.substr(after + 2);
    }
  }
};

TEST_F(PngChecksums, AChunkOfAnyKindWhoseChecksumFailsMakesTheFileCorrupt) {
  const std::vector<Chunk> chunks = Chunks();
  std::vector<std::uint32_t> pixels;
  ASSERT_EQ(ReadError(PngOf(chunks), &pixels), "") << "the untouched file decodes";
  EXPECT_EQ(pixels, kPixels);
  for (size_t i = 0; i < chunks.size(); ++i) {
    SCOPED_TRACE("chunk " + std::to_string(i) + ", " + chunks[i].type);
    const std::string chunk = chunks[i].type == "IHDR" ? "header" : chunks[i].type + " chunk";
    EXPECT_EQ(ReadError(PngOf(chunks, i)), "corrupt PNG image: its " + chunk + " fails its checksum");
  }
}

TEST_F(PngChecksums, EveryChunkIsCheckedBeforeTheDecoderSeesTheFile) {
  // The decoder refuses this header's compression method as soon as it reads it; that the
  // checksum of the last text chunk is what is reported shows that it never read the file.
  const std::vector<Chunk> chunks = Chunks(1);
  EXPECT_EQ(ReadError(PngOf(chunks)), "corrupt PNG image: its data does not decode");
  EXPECT_EQ(ReadError(PngOf(chunks, chunks.size() - 2)), "corrupt PNG image: its tEXt chunk fails its checksum");
}

}  // namespace
