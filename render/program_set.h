// The ten shader programs every GL context gets, by slot.
#pragma once

#include <array>
#include <cstdint>

enum ProgramSlot : int {
  PROGRAM_PREPARE = 0,
  PROGRAM_OUTPUT_COPY,
  PROGRAM_ATLAS_PREVIEW,
  PROGRAM_NUMBER_COLUMN,
  PROGRAM_TEXT_COLUMN,
  PROGRAM_BLUR,
  PROGRAM_PERSPECTIVE_MAP,
  PROGRAM_PERSPECTIVE,
  PROGRAM_TEXT_ATLAS,
  PROGRAM_GLYPH_ATLAS,
  PROGRAM_COUNT
};

// Linked program names; 0 in a slot whose program failed to build.
struct ProgramSet {
  std::array<std::uint32_t, PROGRAM_COUNT> names{};
  std::uint32_t operator[](ProgramSlot slot) const { return names[slot]; }
};
