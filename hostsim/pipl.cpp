#include "hostsim/pipl.h"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace hostsim {
namespace {

struct Reader {
  const std::vector<std::uint8_t>& b;
  std::size_t at = 0;
  bool ok = true;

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
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

std::string PascalString(const std::uint8_t* data, std::uint32_t length) {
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
    if (!r.ok || r.at + length > bytes.size()) {
      r.ok = false;
      break;
    }
    const std::uint8_t* data = bytes.data() + r.at;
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
    r.at += (length + 3) / 4 * 4;
  }
  if (!r.ok) {
    if (error) *error = "property list is truncated";
    return std::nullopt;
  }
  return info;
}

std::vector<std::uint8_t> ReadElfSection(const std::string& path, const std::string& section, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return std::vector<std::uint8_t>{};
  };
  if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0)
    return fail("not an ELF file");
  Elf64_Ehdr eh;
  std::memcpy(&eh, image.data(), sizeof eh);
  if (eh.e_ident[EI_CLASS] != ELFCLASS64) return fail("not a 64-bit ELF file");
  auto header = [&](std::size_t i, Elf64_Shdr* sh) {
    std::size_t off = eh.e_shoff + i * sizeof(Elf64_Shdr);
    if (off + sizeof(Elf64_Shdr) > image.size()) return false;
    std::memcpy(sh, image.data() + off, sizeof *sh);
    return true;
  };
  Elf64_Shdr names;
  if (!header(eh.e_shstrndx, &names) || names.sh_offset + names.sh_size > image.size())
    return fail("no section names");
  for (std::size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    if (!header(i, &sh)) break;
    if (sh.sh_name >= names.sh_size) continue;
    const char* name = reinterpret_cast<const char*>(image.data() + names.sh_offset + sh.sh_name);
    if (section == name) {
      if (sh.sh_offset + sh.sh_size > image.size()) return fail("section " + section + " is truncated");
      return {image.begin() + sh.sh_offset, image.begin() + sh.sh_offset + sh.sh_size};
    }
  }
  return fail("no section " + section);
}

}  // namespace hostsim
