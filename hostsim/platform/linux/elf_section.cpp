/*
 * Finds a named section of a 64-bit ELF file by reading the whole file into memory and walking its
 * section headers. Each header's name is looked up in the section-name string table. None of the
 * file's code runs. On failure the result is empty and *error holds the quoted path and the
 * reason.
 */
#include "hostsim/platform/linux/elf_section.h"

#include <elf.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "hostsim/scene/shown_text.h"

namespace hostsim {

std::vector<std::uint8_t> ReadElfSection(const std::string& path, const std::string& section, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = QuotedPath(path) + ": " + why;
    return std::vector<std::uint8_t>{};
  };
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail(std::strerror(errno));
  std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0)
    return fail("not an ELF file");
  Elf64_Ehdr eh;
  std::memcpy(&eh, image.data(), sizeof eh);
  if (eh.e_ident[EI_CLASS] != ELFCLASS64) return fail("not a 64-bit ELF file");
  // Copies the i-th section header from e_shoff and returns false when it would run past the end
  // of the image.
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
    // A header past the end stops the search, which then reports the section as missing.
    if (!header(i, &sh)) break;
    // A name offset outside the string table is skipped, not treated as an error.
    if (sh.sh_name >= names.sh_size) continue;
    const char* name = reinterpret_cast<const char*>(image.data() + names.sh_offset + sh.sh_name);
    if (section == name) {
      if (sh.sh_offset + sh.sh_size > image.size()) return fail("section " + section + " is truncated");
      // The first section with a matching name wins.
      return {image.begin() + sh.sh_offset, image.begin() + sh.sh_offset + sh.sh_size};
    }
  }
  return fail("no section " + section);
}

}  // namespace hostsim
