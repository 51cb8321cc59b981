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

struct ShaderSource;

// Compiles every accepted entry of a 0-terminated source list, each preceded by prefix, and
// links them. Returns the program name, or 0 when linking failed. Needs a current context.
std::uint32_t CompileProgram(const ShaderSource* list, const char* prefix);

// Fills the ten slots in the current context; a program that fails leaves 0 in its slot.
void BuildProgramSet(ProgramSet* set);

// Deletes the ten programs of the current context and leaves every slot 0.
void DeleteProgramSet(ProgramSet* set);

// Deletes the program when the name is not 0, then sets it to 0.
void DeleteProgram(std::uint32_t* program);
