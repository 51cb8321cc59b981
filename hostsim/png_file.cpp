#include "hostsim/png_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "hostsim/file_io.h"
#include "hostsim/png_layout.h"

namespace hostsim {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t BigEndian(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

using Verdict = PngLayoutCheck::Verdict;

// The words for what the layout check refused.
FileError Refused(const std::string& path, Verdict verdict, const PngLayoutCheck& layout) {
  const std::string corrupt = "corrupt PNG image: ";
  switch (verdict) {
    case Verdict::NOT_PNG:
      return FileError(path, "not a PNG image");
    case Verdict::BAD_CHECKSUM: {
      const std::string type = layout.ChunkType();
      const bool named = std::all_of(type.begin(), type.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
      const std::string chunk = type == "IHDR" ? "its header"  // as ReadPngHeader says it
                                : named        ? "its " + type + " chunk"
                                               : "the chunk at byte " + std::to_string(layout.ChunkOffset());
      return FileError(path, corrupt + chunk + " fails its checksum");
    }
    case Verdict::DATA_PAST_LAST_ROW:
      return FileError(path, corrupt + "its data goes on past the image's last row");
    case Verdict::FILE_ENDS:
    case Verdict::FINE:
      break;
  }
  return FileError(path, corrupt + "the file ends before the image does");
}

// Runs the layout check over the file up to its IEND chunk.
Verdict CheckWholeFile(const RegularFile& file, PngLayoutCheck& layout) {
  unsigned char block[16384];
  while (!layout.Ended()) {
    const std::size_t n = file.Read(block, sizeof block);
    if (n == 0) return Verdict::FILE_ENDS;
    if (const Verdict verdict = layout.Take(block, n); verdict != Verdict::FINE) return verdict;
  }
  return Verdict::FINE;
}

struct ReadClosure {
  const RegularFile& file;
  PngLayoutCheck layout{file.Size()};
  std::string error;  // a failed read's problem
  Verdict verdict = Verdict::FINE;
};

// The file was checked whole before the decoder began; the check runs again on each byte before
// the decoder sees it, in case the file changed in between.
cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length) {
  auto& c = *static_cast<ReadClosure*>(closure);
  std::size_t n = 0;
  try {
    n = c.file.Read(data, length);
  } catch (const FileError& e) {
    c.error = e.problem();
    return CAIRO_STATUS_READ_ERROR;
  }
  if (n > 0) c.verdict = c.layout.Take(data, n);
  if (n < length && c.verdict == Verdict::FINE) c.verdict = Verdict::FILE_ENDS;
  return c.verdict == Verdict::FINE ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_READ_ERROR;
}

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<FileWriter*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

PngSize ReadPngHeader(const std::string& path) {
  const RegularFile file(path);
  // The signature, then the IHDR chunk: length 13, type, width, height, five one-byte fields, CRC.
  unsigned char head[8 + 8 + 13 + 4] = {};
  const std::size_t n = file.Read(head, sizeof head);
  if (n < 8 || std::memcmp(head, kSignature, 8) != 0) throw FileError(path, "not a PNG image");
  if (n < sizeof head || BigEndian(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
    throw FileError(path, "corrupt PNG image: it does not start with its header (IHDR)");
  if (crc32(0, head + 12, 4 + 13) != BigEndian(head + 29))
    throw FileError(path, "corrupt PNG image: its header fails its checksum");
  return {static_cast<long>(BigEndian(head + 16)), static_cast<long>(BigEndian(head + 20))};
}

cairo_surface_t* ReadPng(const std::string& path) {
  const RegularFile file(path);
  {
    // The decoder sees nothing of a file before every chunk of it has passed the check.
    PngLayoutCheck layout(file.Size());
    if (const Verdict verdict = CheckWholeFile(file, layout); verdict != Verdict::FINE)
      throw Refused(path, verdict, layout);
  }
  file.Rewind();
  ReadClosure closure{file};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(&ReadChunk, &closure);
  const cairo_status_t status = cairo_surface_status(image);
  if (status == CAIRO_STATUS_SUCCESS) return image;
  cairo_surface_destroy(image);
  if (!closure.error.empty()) throw FileError(path, closure.error);
  if (closure.verdict != Verdict::FINE) throw Refused(path, closure.verdict, closure.layout);
  // cairo reports libpng's complaints (compressed data, rows the header promised, fields it refuses)
  // as a lack of memory; only if an image of the header's size cannot be made is it really one.
  if (status == CAIRO_STATUS_NO_MEMORY) {
    const PngSize size = ReadPngHeader(path);
    cairo_surface_t* room = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width),
                                                       static_cast<int>(size.height));
    const bool roomy = cairo_surface_status(room) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(room);
    if (!roomy) throw FileError(path, "not enough memory to decode its " + std::to_string(size.width) + " x " +
                                std::to_string(size.height) + " pixels");
  }
  throw FileError(path, "corrupt PNG image: its data does not decode");
}

void WritePngFile(cairo_surface_t* surface, const std::string& path) {
  FileWriter file(path);
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, &WriteChunk, &file);
  if (status != CAIRO_STATUS_SUCCESS && status != CAIRO_STATUS_WRITE_ERROR)
    throw FileError(path, std::string("cannot write PNG (") + cairo_status_to_string(status) + ")");
  file.Commit();  // reports a failed write with the system's reason
}

}  // namespace hostsim
