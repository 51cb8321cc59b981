/*
 * Parses "A-B" with a digit reader that reports -1 when there are no digits. It checks form, order
 * and the composition's end in that order, and each failure writes one message to *why.
 */
#include "hostsim/scene/frame_range.h"

#include <cstdint>

#include "hostsim/scene/shown_text.h"

namespace hostsim {
namespace {

// Reads the digits at text[*at]; a number too large for any frame saturates instead of wrapping.
// -1 where there are none.
std::int64_t Digits(const std::string& text, size_t* at) {
  constexpr std::int64_t kCap = std::int64_t{1} << 40;
  const size_t start = *at;
  std::int64_t n = 0;
  for (; *at < text.size() && text[*at] >= '0' && text[*at] <= '9'; ++*at)
    n = n >= kCap ? kCap : n * 10 + (text[*at] - '0');
  return *at == start ? -1 : n;
}

}  // namespace

std::optional<FrameRange> ParseFrameRange(const std::string& text, int lastFrame, std::string* why) {
  const std::string composition = "the composition has frames 0-" + std::to_string(lastFrame);
  size_t at = 0;
  const std::int64_t a = Digits(text, &at);
  const bool dash = a >= 0 && at < text.size() && text[at] == '-';
  if (dash) ++at;
  const std::int64_t b = dash ? Digits(text, &at) : -1;
  const std::string shown = QuotedText(text);
  // Rejects a missing first number, a missing dash or second number, and anything trailing: "12-",
  // "-5" and "1-2x" all fail here.
  if (b < 0 || at != text.size()) {
    *why = (text.empty() ? std::string("nothing given") : shown) + ": expected a frame range such as \"0-" +
           std::to_string(lastFrame) + "\" (frame numbers in digits joined by '-')";
    return std::nullopt;
  }
  if (a > b) {
    *why = shown + " holds no frames: the first comes after the last";
    return std::nullopt;
  }
  if (b > lastFrame) {
    *why = shown + " goes past the composition's end: " + composition;
    return std::nullopt;
  }
  // Both numbers fit in int because 0 <= a <= b <= lastFrame.
  return FrameRange{static_cast<int>(a), static_cast<int>(b)};
}

}  // namespace hostsim
