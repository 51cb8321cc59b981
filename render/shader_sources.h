// GLSL 330 sources of the ten programs, and the source list of each program slot.
#pragma once

#include <cstdint>

#include "render/program_set.h"

// One entry of a shader source list; a list ends with an entry whose type is 0.
struct ShaderSource {
  std::uint32_t type;  // GL_VERTEX_SHADER, GL_FRAGMENT_SHADER or GL_GEOMETRY_SHADER; others are passed over
  const char* text;
};

// The vertex source, the fragment source and the terminating entry of a slot's program.
const ShaderSource* ProgramSources(ProgramSlot slot);
