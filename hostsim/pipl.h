// Reading an effect's property list from its bytes (each system's host finds them in the library
// file: hostsim/platform/effect_library.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

struct PiplInfo {
  std::uint32_t kind = 0;  // four-character code
  std::string name;
  std::string category;
  std::string entryPoint;  // the 64-bit entry point's name
  std::string matchName;
  std::uint32_t version = 0;
  std::uint32_t specMajor = 0, specMinor = 0;
  std::uint32_t outFlags = 0;
  std::uint32_t outFlags2 = 0;
  std::uint32_t aeFlags = 0;
  int propertyCount = 0;
};

// Parses a property list; the error text names what was wrong.
std::optional<PiplInfo> ParsePipl(const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace hostsim
