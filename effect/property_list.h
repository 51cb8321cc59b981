// The plug-in property list: how the host finds the effect, its name, category, match name,
// version and flags. 290 bytes, little-endian, built at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "effect/out_flags.h"
#include "effect/version.h"

constexpr std::size_t kPropertyListSize = 290;
using PropertyList = std::array<std::uint8_t, kPropertyListSize>;

namespace property_list_detail {

struct Writer {
  PropertyList bytes{};
  std::size_t at = 0;
  std::size_t dataStart = 0;

  constexpr void U8(std::uint32_t v) { bytes[at++] = static_cast<std::uint8_t>(v); }
  constexpr void U16(std::uint32_t v) {
    U8(v & 0xff);
    U8(v >> 8);
  }
  constexpr void U32(std::uint32_t v) {
    U16(v & 0xffff);
    U16(v >> 16);
  }
  constexpr void Code(const char (&c)[5]) { U32(FourCharCode(c)); }
  // Zero bytes up to a multiple of four of the property's data.
  constexpr void Pad() {
    while ((at - dataStart) % 4) U8(0);
  }
  // Vendor '8BIM', key, id 0, length; the caller writes the data, then Pad().
  constexpr void Property(const char (&key)[5], std::uint32_t length) {
    Code("8BIM");
    Code(key);
    U32(0);
    U32(length);
    dataStart = at;
  }
  template <std::size_t N>
  constexpr void PascalString(const char (&key)[5], const char (&s)[N]) {
    constexpr std::uint32_t length = N - 1;
    Property(key, (1 + length + 3) / 4 * 4);
    U8(length);
    for (std::size_t i = 0; i < length; ++i) U8(static_cast<std::uint8_t>(s[i]));
    Pad();
  }
  constexpr void Long(const char (&key)[5], std::uint32_t v) {
    Property(key, 4);
    U32(v);
  }
};

}  // namespace property_list_detail

constexpr PropertyList BuildPropertyList() {
  property_list_detail::Writer w;
  w.U16(1);   // reserved
  w.U32(0);   // list version
  w.U32(12);  // property count
  w.Property("kind", 4);
  w.Code("eFKT");
  w.PascalString("name", kEffectName);
  w.PascalString("catg", kEffectCategory);
  w.Property("8664", 12);
  for (char c : kEntryPointName) w.U8(static_cast<std::uint8_t>(c));  // with its terminator
  w.Pad();
  w.Property("ePVR", 4);
  w.U16(2);
  w.U16(0);
  w.Property("eSVR", 4);
  w.U16(13);
  w.U16(25);
  w.Long("eVER", kEffectVersion);
  w.Property("eINF", 2);
  w.U16(0);
  w.Pad();
  w.Long("eGLO", static_cast<std::uint32_t>(kEffectOutFlags));
  w.Long("eGL2", static_cast<std::uint32_t>(kEffectOutFlags2));
  w.PascalString("eMNA", kEffectMatchName);
  w.Long("aeFL", 0);
  return w.at == kPropertyListSize ? w.bytes : throw "property list size";
}
