// Frame ranges as users write them ("0-89"), checked against the composition they name.
#pragma once

#include <optional>
#include <string>

namespace hostsim {

struct FrameRange {
  int first = 0, last = 0;
};

// Parses "A-B": two frame numbers in plain digits joined by '-', first <= last, both within the
// composition's frames 0 .. lastFrame. On failure returns nothing and says why in *why (one
// phrase, without the place).
std::optional<FrameRange> ParseFrameRange(const std::string& text, int lastFrame, std::string* why);

}  // namespace hostsim
