/*
 * Turns each program slot's shader list into a linked GL program and stores its name in the set,
 * and deletes them later in a fixed order. CompileProgram owns its shaders through GLShader and
 * the program through GLProgram, so only a linked program's name leaves it; failure yields 0.
 */
#include "render/program_set.h"

#include <GL/glew.h>

#include <cstdio>
#include <iterator>
#include <vector>

#include "render/gl_objects.h"
#include "render/shader_sources.h"

namespace {

// Logs longer than 255 characters are cut; the buffer keeps a terminator.
constexpr int kLogSize = 256;

// Entries of any other type are skipped, neither compiled nor counted.
bool IsAcceptedShaderType(std::uint32_t type) {
  return type == GL_VERTEX_SHADER || type == GL_FRAGMENT_SHADER || type == GL_GEOMETRY_SHADER;
}

constexpr ProgramSlot kBuildOrder[] = {
    PROGRAM_PREPARE,       PROGRAM_TEXT_COLUMN, PROGRAM_NUMBER_COLUMN,   PROGRAM_OUTPUT_COPY,
    PROGRAM_ATLAS_PREVIEW, PROGRAM_BLUR,        PROGRAM_PERSPECTIVE_MAP, PROGRAM_PERSPECTIVE,
    PROGRAM_TEXT_ATLAS,    PROGRAM_GLYPH_ATLAS,
};
constexpr ProgramSlot kDeleteOrder[] = {
    PROGRAM_TEXT_COLUMN,   PROGRAM_NUMBER_COLUMN, PROGRAM_PREPARE,         PROGRAM_OUTPUT_COPY,
    PROGRAM_ATLAS_PREVIEW, PROGRAM_BLUR,          PROGRAM_PERSPECTIVE_MAP, PROGRAM_PERSPECTIVE,
    PROGRAM_TEXT_ATLAS,    PROGRAM_GLYPH_ATLAS,
};
// Both orders must list PROGRAM_COUNT slots, so a slot added to the enum must be added to each.
static_assert(std::size(kBuildOrder) == PROGRAM_COUNT && std::size(kDeleteOrder) == PROGRAM_COUNT);

}  // namespace

std::uint32_t CompileProgram(const ShaderSource* list, const char* prefix) {
  std::size_t accepted = 0;
  // A null list, or one whose first entry has type 0, yields no shaders; type 0 ends the list.
  for (const ShaderSource* e = list; e && e->type != 0; ++e) accepted += IsAcceptedShaderType(e->type);

  // Shaders go when this returns: a linked program keeps its code, a failed one needs none.
  std::vector<GLShader> shaders;
  shaders.reserve(accepted);
  for (const ShaderSource* e = list; e && e->type != 0; ++e) {
    if (!IsAcceptedShaderType(e->type)) continue;
    GLShader shader(glCreateShader(e->type));
    const GLchar* strings[2] = {prefix ? prefix : "", e->text ? e->text : ""};
    glShaderSource(shader.get(), 2, strings, nullptr);
    glCompileShader(shader.get());
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
      char log[kLogSize] = {};
      glGetShaderInfoLog(shader.get(), kLogSize, nullptr, log);
      std::printf("Compile Shader Failed - %s\n", log);
      // A shader that fails is left out and the link goes on with the rest.
      continue;
    }
    shaders.push_back(std::move(shader));
  }

  GLProgram program = GLProgram::Generate();
  for (const GLShader& s : shaders) glAttachShader(program.get(), s.get());
  glLinkProgram(program.get());
  GLint linked = GL_FALSE;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    char log[kLogSize] = {};
    glGetProgramInfoLog(program.get(), kLogSize, nullptr, log);
    std::printf("Link Program Failed - %s\n", log);
    program.reset();  // an unlinked program is of no use to anyone
  }
  if (GLenum error = glGetError(); error != GL_NO_ERROR) std::printf("Prog Error: %i\n", static_cast<int>(error));
  // Attached shaders would live on with the program; detaching lets them go on return.
  if (program)
    for (const GLShader& s : shaders) glDetachShader(program.get(), s.get());
  return program.release();
}

void BuildProgramSet(ProgramSet* set) {
  if (!set) return;
  // A slot's previous name is overwritten, not deleted.
  for (ProgramSlot slot : kBuildOrder) set->names[slot] = CompileProgram(ProgramSources(slot), "");
}

void DeleteProgramSet(ProgramSet* set) {
  if (!set) return;
  for (ProgramSlot slot : kDeleteOrder) DeleteProgram(&set->names[slot]);
}

void DeleteProgram(std::uint32_t* program) {
  if (!program) return;
  if (*program != 0) glDeleteProgram(*program);
  *program = 0;
}
