// A PNG's layout checked as its bytes pass to the decoder, before the decoder sees them: a chunk
// that says it holds more than the file has left is refused before anything is made for it, and
// image data that inflates past the header's last row is refused as soon as it does, instead of
// being inflated to the end and dropped.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace hostsim {

class PngLayoutCheck {
 public:
  enum class Verdict { FINE, FILE_ENDS, DATA_PAST_LAST_ROW };

  // fileBytes: the file's size where the system says it, else negative.
  explicit PngLayoutCheck(long long fileBytes);
  ~PngLayoutCheck();
  PngLayoutCheck(const PngLayoutCheck&) = delete;
  PngLayoutCheck& operator=(const PngLayoutCheck&) = delete;

  // Takes the file's next bytes; anything but FINE is final.
  Verdict Take(const unsigned char* data, std::size_t size);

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
  unsigned char header_[13] = {};    // the IHDR chunk's data
  std::size_t headerTaken_ = 0;
  bool inHeader_ = false, inData_ = false;
  std::uint64_t imageBytes_ = UINT64_MAX;  // the rows the header promises, filter bytes included
  std::uint64_t inflated_ = 0;
  bool inflating_ = false, inflateDone_ = false;
  z_stream zip_{};
  Verdict verdict_ = Verdict::FINE;
};

}  // namespace hostsim
