// A PNG's layout checked chunk by chunk up to its IEND chunk: the signature, each chunk's
// checksum, a chunk that says it holds more than the file has left (refused before anything is
// made for it), and image data that inflates past the header's last row (refused as soon as it
// does, instead of being inflated to the end and dropped). The host runs it over the whole file
// before the decoder sees any of it, and again on the bytes the decoder takes.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostsim {

class PngLayoutCheck {
 public:
  enum class Verdict { FINE, NOT_PNG, FILE_ENDS, BAD_CHECKSUM, DATA_PAST_LAST_ROW };

  // fileBytes: the file's size where the system says it, else negative.
  explicit PngLayoutCheck(long long fileBytes);
  ~PngLayoutCheck();
  PngLayoutCheck(const PngLayoutCheck&) = delete;
  PngLayoutCheck& operator=(const PngLayoutCheck&) = delete;

  // Takes the file's next bytes; anything but FINE is final. Bytes after IEND are not looked at.
  Verdict Take(const unsigned char* data, std::size_t size);
  // Whether the IEND chunk has passed, checksum included.
  bool Ended() const { return ended_; }
  // The type of the chunk last begun (the one a verdict is about), and where it starts in the file.
  std::string ChunkType() const { return std::string(reinterpret_cast<const char*>(head_ + 4), 4); }
  unsigned long long ChunkOffset() const { return chunkOffset_; }

 private:
  enum class Part { SIGNATURE, CHUNK_HEAD, CHUNK_DATA, CHUNK_CRC };
  Verdict HeadDone();
  void HeaderDone();
  Verdict Inflate(const unsigned char* data, std::size_t size);

  long long fileBytes_;
  unsigned long long offset_ = 0;    // of the next byte taken
  Part part_ = Part::SIGNATURE;
  std::size_t left_ = 8;             // bytes left of the current part
  unsigned char head_[8] = {};       // the chunk's length and type
  unsigned long long chunkOffset_ = 0;
  uLong crc_ = 0;                    // of the chunk's type and data so far
  unsigned char stored_[8] = {};     // the signature, or the chunk's stored checksum
  unsigned char header_[13] = {};    // the IHDR chunk's data
  std::size_t headerTaken_ = 0;
  bool inHeader_ = false, inData_ = false, inEnd_ = false, ended_ = false;
  std::uint64_t imageBytes_ = UINT64_MAX;  // the rows the header promises, filter bytes included
  std::uint64_t inflated_ = 0;
  bool inflating_ = false, inflateDone_ = false;
  z_stream zip_{};
  Verdict verdict_ = Verdict::FINE;
};

}  // namespace hostsim
