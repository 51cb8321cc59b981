/*
 * Parses a compiled property list: a header carrying the property count, then per property a
 * vendor code, key code, id and byte length, followed by data padded to four bytes, with all
 * integers little-endian. Recognised keys fill PiplInfo fields and other keys are skipped. A
 * foreign vendor or any read past the end returns nullopt, with a message in error when one is
 * given.
 */
#include "hostsim/pipl.h"

#include <cstring>

namespace hostsim {
namespace {

struct Reader {
  const std::vector<std::uint8_t>& b;
  std::size_t at = 0;
  bool ok = true;

  // Reads n bytes little-endian, so bytes 01 02 give 0x0201. A short read sets ok, returns 0 and
  // leaves at unchanged, so every later read fails too.
  std::uint32_t Take(int n) {
    if (at + n > b.size()) {
      ok = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t(b[at + i]) << (8 * i);
    at += n;
    return v;
  }
};

std::string CodeText(std::uint32_t code) {
  // High byte first, so the four characters come out in the code's usual spelling.
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

std::string PascalString(const std::uint8_t* data, std::uint32_t length) {
  // The first byte is the text's length; a length byte of 5 needs at least 6 bytes of data, else
  // the result is empty.
  if (length == 0 || data[0] + 1u > length) return {};
  return std::string(reinterpret_cast<const char*>(data) + 1, data[0]);
}

}  // namespace

std::optional<PiplInfo> ParsePipl(const std::vector<std::uint8_t>& bytes, std::string* error) {
  Reader r{bytes};
  PiplInfo info;
  r.Take(2);  // reserved
  r.Take(4);  // list version
  info.propertyCount = static_cast<int>(r.Take(4));
  for (int i = 0; r.ok && i < info.propertyCount; ++i) {
    const std::string vendor = CodeText(r.Take(4));
    const std::string key = CodeText(r.Take(4));
    r.Take(4);  // id
    const std::uint32_t length = r.Take(4);
    // Checked before data is formed, so every access below stays inside the buffer.
    if (!r.ok || r.at + length > bytes.size()) {
      r.ok = false;
      break;
    }
    const std::uint8_t* data = bytes.data() + r.at;
    // Gives 0 when the property is too short to hold four bytes at off.
    auto u32 = [&](std::size_t off) {
      return off + 4 <= length ? std::uint32_t(data[off]) | std::uint32_t(data[off + 1]) << 8 |
                                     std::uint32_t(data[off + 2]) << 16 | std::uint32_t(data[off + 3]) << 24
                               : 0u;
    };
    if (vendor != "8BIM") {
      if (error) *error = "property " + std::to_string(i + 1) + " has vendor '" + vendor + "'";
      return std::nullopt;
    }
    if (key == "kind") info.kind = u32(0);
    else if (key == "name") info.name = PascalString(data, length);
    else if (key == "catg") info.category = PascalString(data, length);
    else if (key == "8664") info.entryPoint = std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
    else if (key == "eSVR") info.specMajor = u32(0) & 0xffff, info.specMinor = u32(0) >> 16;
    else if (key == "eVER") info.version = u32(0);
    else if (key == "eGLO") info.outFlags = u32(0);
    else if (key == "eGL2") info.outFlags2 = u32(0);
    else if (key == "eMNA") info.matchName = PascalString(data, length);
    else if (key == "aeFL") info.aeFlags = u32(0);
    // Skips the padding: a length of 5 advances 8 bytes.
    r.at += (length + 3) / 4 * 4;
  }
  if (!r.ok) {
    if (error) *error = "property list is truncated";
    return std::nullopt;
  }
  return info;
}

}  // namespace hostsim
