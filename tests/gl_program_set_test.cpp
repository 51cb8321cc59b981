// Compiling, linking and deleting programs, with their reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "gl_names.h"
#include "render/shader_sources.h"

namespace {

using GLProgramSet = GLTest;

// A vertex shader that compiles and can link on its own.
constexpr const char kVertex[] = "\n#version 330\nin vec4 vertex;\nvoid main() { gl_Position = vertex; }\n";
// Fails to compile because `nonsense` is undeclared. The test looks for that word in the printed
// log.
constexpr const char kBrokenFragment[] = "\n#version 330\nout vec4 c;\nvoid main() { c = nonsense; }\n";
// The two stages disagree on the type of what passes between them.
constexpr const char kVec3Vertex[] = "\n#version 330\nout vec3 v;\nvoid main() { v = vec3(1); gl_Position = vec4(0); }\n";
// Paired with kVec3Vertex the link fails: this stage reads v as vec2 while the vertex stage writes
// vec3.
constexpr const char kVec2Fragment[] = "\n#version 330\nin vec2 v;\nout vec4 c;\nvoid main() { c = vec4(v, 0, 1); }\n";

// rfind starting at position 0 can only match at the start of the string, so this tests for a
// prefix.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST_F(GLProgramSet, AShaderThatFailsIsReportedAndLeftOut) {
  // The list ends at the {0, nullptr} entry, and the entry with an unknown stage type comes before
  // that terminator.
  const ShaderSource list[] = {
      {GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kBrokenFragment}, {0x1234, "ignored"}, {0, nullptr}};
  testing::internal::CaptureStdout();
  // An empty prefix puts nothing before each source.
  std::uint32_t program = CompileProgram(list, "");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(StartsWith(out, "Compile Shader Failed - ")) << out;
  EXPECT_NE(out.find("nonsense"), std::string::npos) << "the log is printed: " << out;
  // Linked from the vertex shader alone, with no shader left attached.
  ASSERT_NE(program, 0u);
  GLint attached = -1;
  glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
  EXPECT_EQ(attached, 0);
  // DeleteProgram zeroes the caller's name after deleting the program.
  DeleteProgram(&program);
  EXPECT_EQ(program, 0u);
  ExpectNoGLError("compiling");
}

TEST_F(GLProgramSet, AProgramThatDoesNotLinkGivesZero) {
  const ShaderSource list[] = {{GL_VERTEX_SHADER, kVec3Vertex}, {GL_FRAGMENT_SHADER, kVec2Fragment}, {0, nullptr}};
  testing::internal::CaptureStdout();
  // A failed link returns 0, with a report that begins with the link failure message.
  EXPECT_EQ(CompileProgram(list, ""), 0u);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(StartsWith(out, "Link Program Failed - ")) << out;
}

// Shaders go once their program is linked or has failed, and a program that failed to link
// goes too: the only names left are the programs handed out.
TEST_F(GLProgramSet, NoShaderAndNoFailedProgramOutlivesACompile) {
  constexpr const char kFragment[] = "\n#version 330\nout vec4 c;\nvoid main() { c = vec4(1); }\n";
  struct Case {
    const char* name;
    std::vector<ShaderSource> list;
    bool linked;
  } cases[] = {
      {"both shaders compile and link", {{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFragment}, {0, nullptr}}, true},
      {"a shader fails to compile", {{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kBrokenFragment}, {0, nullptr}}, true},
      {"the link fails", {{GL_VERTEX_SHADER, kVec3Vertex}, {GL_FRAGMENT_SHADER, kVec2Fragment}, {0, nullptr}}, false},
  };
  EXPECT_EQ(LiveNames(glIsShader), std::vector<GLuint>{}) << "the ten programs of the set";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The live programs after the compile must be this list plus the new program, if one linked.
    std::vector<GLuint> programsBefore = LiveNames(glIsProgram);
    testing::internal::CaptureStdout();
    std::uint32_t program = CompileProgram(c.list.data(), "");
    // The report is discarded; ending the capture keeps it out of the next case.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(program != 0, c.linked);
    EXPECT_EQ(LiveNames(glIsShader), std::vector<GLuint>{});
    if (program) programsBefore.push_back(program);
    std::sort(programsBefore.begin(), programsBefore.end());
    EXPECT_EQ(LiveNames(glIsProgram), programsBefore);
    // Deleting here keeps the next case's starting set the same. A failed link passes a zero name,
    // which DeleteProgram accepts.
    DeleteProgram(&program);
  }
}

TEST_F(GLProgramSet, ThePrefixComesBeforeEverySource) {
  // The prefix defines what the source uses.
  const ShaderSource list[] = {
      {GL_VERTEX_SHADER, "void main() { gl_Position = vec4(SCALE); }\n"},
      {GL_FRAGMENT_SHADER, "out vec4 c;\nvoid main() { c = vec4(SCALE); }\n"},
      {0, nullptr}};
  testing::internal::CaptureStdout();
  // The prefix supplies both the #version line and SCALE, which the sources lack. An empty capture
  // therefore shows the prefix went before every stage.
  std::uint32_t program = CompileProgram(list, "#version 330\n#define SCALE 0.5\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(program, 0u);
  DeleteProgram(&program);
}

TEST_F(GLProgramSet, DeletingAPartlyEmptySetLeavesAllZero) {
  // Kept so the test can check that this program is deleted too.
  const std::uint32_t kept = programs.names[PROGRAM_BLUR];
  programs.names[PROGRAM_PREPARE] = 0;  // as if it had failed to build (the fixture's copy is gone)
  // The zero slot is passed over, the other programs are deleted, and every slot ends at zero.
  DeleteProgramSet(&programs);
  for (std::uint32_t name : programs.names) EXPECT_EQ(name, 0u);
  EXPECT_FALSE(glIsProgram(kept));
  // A null set, a null pointer and a zero name are each accepted without raising a GL error.
  DeleteProgramSet(nullptr);
  DeleteProgram(nullptr);
  std::uint32_t zero = 0;
  DeleteProgram(&zero);
  ExpectNoGLError("deleting");
}

}  // namespace
