// RunPass on llvmpipe: uniforms by name, texture units, the sized quad, and its reports.
#include <gtest/gtest.h>

#include <string>

#include "gl_fixture.h"
#include "render/shader_sources.h"

namespace {

using GLDrawRecords = GLTest;

// Passes position and texture coordinate straight through, so the fragment stage receives the
// quad's coordinates as given.
constexpr const char kVertex[] = R"(
#version 330
in vec4 vertex;
in vec2 tex;
out vec2 texCoord;
void main() { gl_Position = vertex; texCoord = tex; }
)";

// Two samplers, the second read only in green, so each must be on its own unit.
constexpr const char kTwoSamplers[] = R"(
#version 330
in vec2 texCoord;
uniform sampler2D first;
uniform sampler2D second;
uniform float gain;
out vec4 colourOut;
void main() {
  colourOut = vec4(texture(first, texCoord).r * gain, texture(second, texCoord).r, 0.0, 1.0);
}
)";

// Compiles that pair for every test in this fixture; the {0, nullptr} entry ends the list, and the
// ASSERT stops the test if linking fails.
class TwoSamplers : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    const ShaderSource list[] = {{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kTwoSamplers}, {0, nullptr}};
    program_ = CompileProgram(list, "");
    ASSERT_NE(program_, 0u);
  }
  void TearDown() override {
    DeleteProgram(&program_);
    GLTest::TearDown();
  }
  std::uint32_t program_ = 0;
};

TEST_F(TwoSamplers, EachSamplerGetsItsOwnUnitWhateverTheMapOrder) {
  const GLuint first = Texture(1, 1, {0.25f, 0, 0, 1}).colorTexture.textureId;
  const GLuint second = Texture(1, 1, {0.75f, 0, 0, 1}).colorTexture.textureId;
  // Both insertion orders are tried, so the unit each sampler gets cannot depend on the order the
  // map holds its entries.
  for (bool firstInsertedFirst : {true, false}) {
    UniformMap u;
    if (firstInsertedFirst) {
      u["first"] = MakeUniformTexture2D(first);
      u["second"] = MakeUniformTexture2D(second);
    } else {
      u["second"] = MakeUniformTexture2D(second);
      u["first"] = MakeUniformTexture2D(first);
    }
    u["gain"] = MakeUniformFloat(2);
    u["unused"] = MakeUniformFloat(5);  // no active uniform bears it: ignored without a word
    testing::internal::CaptureStdout();
    const FrameBuffer& fb = Target(2, 2);
    RunPass(fb, program_, u, false, 0, 0, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::vector<float> out = Pixels(fb);
    // Red is 0.25 x gain 2 = 0.5 from first, and green is 0.75 from second, which shows that each
    // sampler read its own texture.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.75f);

    GLint units[2] = {-1, -1};
    glGetUniformiv(program_, glGetUniformLocation(program_, "first"), &units[0]);
    glGetUniformiv(program_, glGetUniformLocation(program_, "second"), &units[1]);
    // One sampler on unit 0 and the other on unit 1, in either order.
    EXPECT_EQ(std::min(units[0], units[1]), 0);
    EXPECT_EQ(std::max(units[0], units[1]), 1);
    ExpectNoGLError("drawing with two samplers");
  }
}

TEST_F(TwoSamplers, AMissingUniformIsListedAndTheDrawStillHappens) {
  UniformMap u;
  u["first"] = MakeUniformTexture2D(Texture(1, 1, {0.5f, 0, 0, 1}).colorTexture.textureId);
  u["second"] = MakeUniformTexture2D(Texture(1, 1, {0.75f, 0, 0, 1}).colorTexture.textureId);
  testing::internal::CaptureStdout();
  const FrameBuffer& fb = Target(1, 1);
  RunPass(fb, program_, u, false, 0, 0, false);
  // The report counts the program's three active uniforms and lists the missing gain, yet green is
  // still drawn from second.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Num Uniforms: 3\nThe Following Uniforms are not set:\ngain\n");
  EXPECT_FLOAT_EQ(Pixels(fb)[1], 0.75f);
}

TEST_F(TwoSamplers, AWrongKindIsReportedWithItsValue) {
  UniformMap u;
  u["first"] = MakeUniformTexture2D(Texture(1, 1, {0.5f, 0, 0, 1}).colorTexture.textureId);
  u["second"] = MakeUniformTexture2D(Texture(1, 1, {0.75f, 0, 0, 1}).colorTexture.textureId);
  u["gain"] = MakeUniformInt(3);  // an int for a float uniform
  testing::internal::CaptureStdout();
  RunPass(Target(1, 1), program_, u, false, 0, 0, false);
  const std::string out = testing::internal::GetCapturedStdout();
  const GLint location = glGetUniformLocation(program_, "gain");
  // The report gives the name, the location, a GL error code and the int value that was passed, on
  // three lines.
  EXPECT_EQ(out, "Uniform Error: gain:" + std::to_string(location) + ":1282\nUni Index: " +
                     std::to_string(location) + "\nUni Value: 3\n");
}

TEST_F(GLDrawRecords, TheSizedQuadCoversItsHalfSize) {
  UniformMap u;
  u["videoTexture"] = MakeUniformTexture2D(Texture(1, 1, {1, 1, 1, 1}).colorTexture.textureId);
  const FrameBuffer& fb = Target(8, 8);
  // With the sized-quad arguments, alpha is 1 across the full width but only in rows 2 to 5, the
  // middle half of the 8 rows.
  RunPass(fb, programs[PROGRAM_OUTPUT_COPY], u, true, 1, 0.5f, false);
  ExpectNoGLError("drawing the sized quad");
  const std::vector<float> out = Pixels(fb);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_FLOAT_EQ(out[At(8, x, y, 3)], y >= 2 && y < 6 ? 1.0f : 0.0f) << x << "," << y;

  // After the pass, program, framebuffer, vertex array and array buffer are all unbound again, and
  // the viewport is left at the target's 8 x 8.
  GLint viewport[4], program = -1, frameBuffer = -1, vertexArray = -1, arrayBuffer = -1;
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
  EXPECT_EQ(viewport[2], 8);
  EXPECT_EQ(viewport[3], 8);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(frameBuffer, 0);
  EXPECT_EQ(vertexArray, 0);
  EXPECT_EQ(arrayBuffer, 0);
}

// A program that failed to build (0) reports that it has nothing and draws nothing.
TEST_F(GLDrawRecords, AFailedProgramReportsItHasNothing) {
  testing::internal::CaptureStdout();
  const FrameBuffer& fb = Target(2, 2);
  RunPass(fb, 0, UniformMap{}, false, 0, 0, false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Active Attrib Error: 501\nNo Active Attribs shader: 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Program Not Linked : 0\nNo Active Uniforms for prog: 0\n"), std::string::npos) << out;
  // A 2 x 2 target with four floats per pixel gives 16 zeros: nothing was drawn.
  EXPECT_EQ(Pixels(fb), std::vector<float>(16, 0.0f));
  // Drains the errors from the failed draw so none is left pending on the context.
  while (glGetError() != GL_NO_ERROR) {
  }
}

TEST_F(GLDrawRecords, APodHoldsTheQuadAndItsThreeBindings) {
  // Four corners of a triangle strip, four floats each, which is why the vertex stride is 16
  // bytes.
  const float positions[16] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
  const float texCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  UniformMap u;
  u["a"] = MakeUniformFloat(1);
  Pod pod = CreatePod(7, u, positions, texCoords);
  EXPECT_EQ(pod.primitive, static_cast<GLEnum>(GL_TRIANGLE_STRIP));
  EXPECT_EQ(pod.vertexCount, 4);
  EXPECT_EQ(pod.instanceCount, 1);
  EXPECT_EQ(pod.program, 7u);
  ASSERT_EQ(pod.buffers.size(), 2u);
  EXPECT_EQ(pod.attributes.at("vertex").buffer, pod.buffers[0]);
  EXPECT_EQ(pod.attributes.at("vertex").stride, 16);
  EXPECT_EQ(pod.attributes.at("tex").buffer, pod.buffers[1]);
  // The texture coordinates are also listed under "texCoordIn", with two components per vertex.
  EXPECT_EQ(pod.attributes.at("texCoordIn").components, 2);
  EXPECT_EQ(pod.uniforms.count("a"), 1u);
  GLint bound = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), pod.buffers[1]);  // the last buffer made stays bound
  const std::vector<std::uint32_t> buffers = pod.buffers;
  // DestroyPod only empties the record; its buffers still exist and are deleted by the loop below.
  DestroyPod(&pod);
  EXPECT_TRUE(pod.buffers.empty());
  for (GLuint b : buffers) {
    EXPECT_TRUE(glIsBuffer(b)) << "DestroyPod deletes no GL object";
    glDeleteBuffers(1, &b);
  }
  ExpectNoGLError("making a pod");
}

}  // namespace
