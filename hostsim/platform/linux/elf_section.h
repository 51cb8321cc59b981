// Reading a section of a Linux library file, as the host finds an effect's property list in its
// ".pipl" section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

// The bytes of the named section of an ELF file; empty when there is no such section.
std::vector<std::uint8_t> ReadElfSection(const std::string& path, const std::string& section, std::string* error);

}  // namespace hostsim
