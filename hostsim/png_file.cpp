#include "hostsim/png_file.h"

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

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

struct ReadClosure {
  const RegularFile& file;
  PngLayoutCheck layout{file.Size()};
  std::string error;        // a failed read's problem
  bool ended = false;       // the file ended before the decoder had what it needed
  bool pastLastRow = false;  // the image data went on past the header's last row
};

// The decoder sees each byte only once the layout check has passed it.
cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length) {
  auto& c = *static_cast<ReadClosure*>(closure);
  std::size_t n = 0;
  try {
    n = c.file.Read(data, length);
  } catch (const FileError& e) {
    c.error = e.problem();
    return CAIRO_STATUS_READ_ERROR;
  }
  if (n < length) c.ended = true;
  if (n > 0) {
    const PngLayoutCheck::Verdict verdict = c.layout.Take(data, n);
    c.ended = c.ended || verdict == PngLayoutCheck::Verdict::FILE_ENDS;
    c.pastLastRow = verdict == PngLayoutCheck::Verdict::DATA_PAST_LAST_ROW;
    if (verdict != PngLayoutCheck::Verdict::FINE) return CAIRO_STATUS_READ_ERROR;
  }
  return n == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_READ_ERROR;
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
  if (Crc32(head + 12, 4 + 13) != BigEndian(head + 29))
    throw FileError(path, "corrupt PNG image: its header fails its checksum");
  return {static_cast<long>(BigEndian(head + 16)), static_cast<long>(BigEndian(head + 20))};
}

cairo_surface_t* ReadPng(const std::string& path) {
  const RegularFile file(path);
  ReadClosure closure{file};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(&ReadChunk, &closure);
  const cairo_status_t status = cairo_surface_status(image);
  if (status == CAIRO_STATUS_SUCCESS) return image;
  cairo_surface_destroy(image);
  if (!closure.error.empty()) throw FileError(path, closure.error);
  if (closure.ended) throw FileError(path, "corrupt PNG image: the file ends before the image does");
  if (closure.pastLastRow) throw FileError(path, "corrupt PNG image: its data goes on past the image's last row");
  // cairo reports libpng's complaints (chunk checksums, compressed data, rows the header promised)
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
