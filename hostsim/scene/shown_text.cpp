#include "hostsim/scene/shown_text.h"

#include <cstdio>

namespace hostsim {
namespace {

// The length of the UTF-8 sequence at text[at], or 0 where the bytes are not one.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 && c >= 0xC2 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || at + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  return n;
}

std::string Hex(const char* format, unsigned value) {
  char out[16];
  std::snprintf(out, sizeof out, format, value);
  return out;
}

}  // namespace

std::string ShownText(const std::string& text, std::size_t most) {
  std::string out;
  std::size_t shown = 0, at = 0;
  for (; at < text.size() && shown < most; ++shown) {
    const auto c = static_cast<unsigned char>(text[at]);
    const std::size_t n = SequenceLength(text, at);
    if (n == 0) {
      out += Hex("\\x%02X", c);
      ++at;
      continue;
    }
    // C1 controls (U+0080 .. U+009F) move a terminal as much as C0 ones do.
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c == 0x7F) out += Hex("\\u%04X", c);
    else if (c1) out += Hex("\\u%04X", static_cast<unsigned char>(text[at + 1]));
    else out.append(text, at, n);
    at += n;
  }
  if (at < text.size()) out += "...";
  return out;
}

std::string QuotedText(const std::string& text, std::size_t most) {
  std::string out = "\"";  // appended: GCC 12 warns (-Wrestrict) of "\"" + a temporary string
  out += ShownText(text, most);
  out += '"';
  return out;
}

std::string QuotedPath(const std::string& path) { return QuotedText(path, kShownWhole); }

}  // namespace hostsim
