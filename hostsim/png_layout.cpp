#include "hostsim/png_layout.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace hostsim {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t BigEndian(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The rows of a pass `columns` x `rows` pixels wide, each with its filter byte; UINT64_MAX past
// what counts.
std::uint64_t PassBytes(std::uint64_t columns, std::uint64_t rows, std::uint64_t bitsPerPixel) {
  if (columns == 0 || rows == 0) return 0;
  const std::uint64_t row = 1 + (columns * bitsPerPixel + 7) / 8;
  return rows > UINT64_MAX / row ? UINT64_MAX : rows * row;
}

// What the header's image inflates to; UINT64_MAX where the header is not one the decoder takes
// (which it then refuses in its own words).
std::uint64_t ImageBytes(const unsigned char* h) {
  const std::uint64_t width = BigEndian(h), height = BigEndian(h + 4);
  const unsigned depth = h[8], colour = h[9], interlace = h[12];
  const unsigned channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
  if (channels == 0 || depth == 0 || depth > 16 || interlace > 1) return UINT64_MAX;
  const std::uint64_t bits = std::uint64_t{channels} * depth;
  if (interlace == 0) return PassBytes(width, height, bits);
  // The seven passes of Adam7: where each starts and how far it steps, across and down.
  constexpr unsigned kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::uint64_t total = 0;
  for (const auto& p : kPass) {
    const std::uint64_t columns = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const std::uint64_t rows = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
    const std::uint64_t bytes = PassBytes(columns, rows, bits);
    if (bytes == UINT64_MAX || total > UINT64_MAX - bytes) return UINT64_MAX;
    total += bytes;
  }
  return total;
}

}  // namespace

PngLayoutCheck::PngLayoutCheck(long long fileBytes) : fileBytes_(fileBytes) {}

PngLayoutCheck::~PngLayoutCheck() {
  if (inflating_) inflateEnd(&zip_);
}

PngLayoutCheck::Verdict PngLayoutCheck::Take(const unsigned char* data, std::size_t size) {
  while (size > 0 && verdict_ == Verdict::FINE && !ended_) {
    const std::size_t n = std::min(size, left_);
    switch (part_) {
      case Part::SIGNATURE:
        std::memcpy(stored_ + (8 - left_), data, n);
        break;
      case Part::CHUNK_CRC:
        std::memcpy(stored_ + (4 - left_), data, n);
        break;
      case Part::CHUNK_HEAD:
        std::memcpy(head_ + (8 - left_), data, n);
        break;
      case Part::CHUNK_DATA:
        crc_ = crc32(crc_, data, static_cast<uInt>(n));
        if (inHeader_) {
          const std::size_t take = std::min(n, sizeof header_ - headerTaken_);
          std::memcpy(header_ + headerTaken_, data, take);
          headerTaken_ += take;
          if (headerTaken_ == sizeof header_) HeaderDone();
        }
        if (inData_) verdict_ = Inflate(data, n);
        break;
    }
    data += n;
    size -= n;
    offset_ += n;
    left_ -= n;
    if (left_ > 0 || verdict_ != Verdict::FINE) continue;
    switch (part_) {
      case Part::SIGNATURE:
        if (std::memcmp(stored_, kSignature, 8) != 0) verdict_ = Verdict::NOT_PNG;
        part_ = Part::CHUNK_HEAD;
        left_ = 8;
        break;
      case Part::CHUNK_CRC:
        if (crc_ != BigEndian(stored_)) verdict_ = Verdict::BAD_CHECKSUM;
        ended_ = inEnd_ && verdict_ == Verdict::FINE;
        part_ = Part::CHUNK_HEAD;
        left_ = 8;
        break;
      case Part::CHUNK_HEAD:
        verdict_ = HeadDone();
        break;
      case Part::CHUNK_DATA:
        part_ = Part::CHUNK_CRC;
        left_ = 4;
        break;
    }
  }
  return verdict_;
}

PngLayoutCheck::Verdict PngLayoutCheck::HeadDone() {
  const std::uint32_t length = BigEndian(head_);
  chunkOffset_ = offset_ - 8;
  // The chunk's data and its checksum must fit in what the file has left.
  const auto size = static_cast<unsigned long long>(fileBytes_);
  const unsigned long long left = fileBytes_ < 0 ? ULLONG_MAX : offset_ >= size ? 0 : size - offset_;
  if (std::uint64_t{length} + 4 > left) return Verdict::FILE_ENDS;
  crc_ = crc32(0, head_ + 4, 4);
  inHeader_ = std::memcmp(head_ + 4, "IHDR", 4) == 0 && headerTaken_ == 0;
  inData_ = std::memcmp(head_ + 4, "IDAT", 4) == 0;
  inEnd_ = std::memcmp(head_ + 4, "IEND", 4) == 0;
  part_ = length > 0 ? Part::CHUNK_DATA : Part::CHUNK_CRC;
  left_ = length > 0 ? length : 4;
  return Verdict::FINE;
}

void PngLayoutCheck::HeaderDone() { imageBytes_ = ImageBytes(header_); }

PngLayoutCheck::Verdict PngLayoutCheck::Inflate(const unsigned char* data, std::size_t size) {
  if (inflateDone_ || imageBytes_ == UINT64_MAX) return Verdict::FINE;
  if (!inflating_) {
    if (inflateInit(&zip_) != Z_OK) {
      inflateDone_ = true;  // no check without memory for it; the decoder still checks the data
      return Verdict::FINE;
    }
    inflating_ = true;
  }
  unsigned char rows[16384];
  zip_.next_in = const_cast<unsigned char*>(data);
  zip_.avail_in = static_cast<uInt>(size);
  while (zip_.avail_in > 0) {
    zip_.next_out = rows;
    zip_.avail_out = sizeof rows;
    const int status = inflate(&zip_, Z_NO_FLUSH);
    inflated_ += sizeof rows - zip_.avail_out;
    if (inflated_ > imageBytes_) return Verdict::DATA_PAST_LAST_ROW;
    if (status != Z_OK) {
      // The stream's end, or data the decoder will refuse in its own words.
      inflateDone_ = true;
      break;
    }
  }
  return Verdict::FINE;
}

}  // namespace hostsim
