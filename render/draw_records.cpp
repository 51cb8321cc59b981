/*
 * Builds and runs single-quad draws. A pass turns a UniformMap into a Pod with two new vertex
 * buffers. It binds the program's active attributes into a fresh vertex array, sets each active
 * uniform that has a value, draws into the target's frame buffer and deletes the GL objects it
 * made. Uniform values travel as a kind tag plus raw 4-byte elements, decoded by kind both when
 * uploaded and when printed for an error. After each step, active attributes or uniforms left
 * without a value are printed by name.
 */
#include "render/draw_records.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "render/gl_objects.h"

namespace {

// A longer name arrives cut short. An attribute cut this way finds no location and is dropped; a
// uniform cut this way gets location -1.
constexpr GLsizei kNameBufferSize = 32;  // names up to 31 characters

// Four x, y, 0, 1 vertices at the clip-space corners in triangle-strip order (bottom-left,
// bottom-right, top-left, top-right), so the two triangles cover the whole viewport.
constexpr float kDefaultQuad[16] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
// One u, v pair per corner in the same order as the positions, so coordinates run from 0 to 1
// across either quad.
constexpr float kQuadTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};

// Copies the N 4-byte values into the front of the payload, and the rest keeps its zero fill. For
// MakeUniformVec3 that is 12 bytes, leaving bytes 12 to 63 at zero.
template <class T, std::size_t N>
UniformValue MakeUniform(UniformKind kind, const T (&values)[N]) {
  // Sixteen 4-byte elements fill the 64-byte payload exactly, so a longer array or wider type
  // would not fit.
  static_assert(sizeof(T) == 4 && N <= 16);
  UniformValue u;
  u.kind = kind;
  std::memcpy(u.payload, values, sizeof values);
  return u;
}

// Reads element i as T from byte 4*i by memcpy rather than a pointer cast; Element<float>(u, 2)
// reads bytes 8 to 11.
template <class T>
T Element(const UniformValue& u, int i) {
  T value;
  std::memcpy(&value, u.payload + 4 * i, sizeof value);
  return value;
}

// Number of elements each kind carries; the scalar and texture kinds fall to the default of one.
int ElementCount(UniformKind kind) {
  switch (kind) {
    case UNIFORM_IVEC2: case UNIFORM_VEC2: return 2;
    case UNIFORM_IVEC3: case UNIFORM_VEC3: return 3;
    case UNIFORM_IVEC4: case UNIFORM_VEC4: return 4;
    case UNIFORM_MAT4: return 16;
    default: return 1;
  }
}

// Builds space-separated text of the elements for the error report. The int kinds print as signed
// numbers, and uint and the texture kinds as unsigned, a texture kind showing its texture name.
// All float kinds, including the sixteen mat4 entries, use %g.
std::string ValueText(const UniformValue& u) {
  std::string text;
  for (int i = 0; i < ElementCount(u.kind); ++i) {
    if (i) text += ' ';
    switch (u.kind) {
      case UNIFORM_INT: case UNIFORM_IVEC2: case UNIFORM_IVEC3: case UNIFORM_IVEC4:
        text += std::to_string(Element<std::int32_t>(u, i));
        break;
      case UNIFORM_UINT: case UNIFORM_TEXTURE_1D: case UNIFORM_TEXTURE_2D:
        text += std::to_string(Element<std::uint32_t>(u, i));
        break;
      default: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(Element<float>(u, i)));
        text += buf;
      }
    }
  }
  return text;
}

// Sets one uniform of the current program; a texture takes the next free unit.
void SetUniform(GLint location, const UniformValue& u, GLint& nextUnit) {
  auto i = [&](int n) { return Element<std::int32_t>(u, n); };
  auto f = [&](int n) { return Element<float>(u, n); };
  // The kind picks both the glUniform call and the element type read from the payload.
  switch (u.kind) {
    case UNIFORM_UINT: glUniform1ui(location, Element<std::uint32_t>(u, 0)); break;
    case UNIFORM_INT: glUniform1i(location, i(0)); break;
    case UNIFORM_IVEC2: glUniform2i(location, i(0), i(1)); break;
    case UNIFORM_IVEC3: glUniform3i(location, i(0), i(1), i(2)); break;
    case UNIFORM_IVEC4: glUniform4i(location, i(0), i(1), i(2), i(3)); break;
    case UNIFORM_FLOAT: glUniform1f(location, f(0)); break;
    case UNIFORM_VEC2: glUniform2f(location, f(0), f(1)); break;
    case UNIFORM_VEC3: glUniform3f(location, f(0), f(1), f(2)); break;
    case UNIFORM_VEC4: glUniform4f(location, f(0), f(1), f(2), f(3)); break;
    case UNIFORM_MAT4: {
      float m[16];
      std::memcpy(m, u.payload, sizeof m);
      glUniformMatrix4fv(location, 1, GL_FALSE, m);
      break;
    }
    case UNIFORM_TEXTURE_1D:
    case UNIFORM_TEXTURE_2D: {
      // Units are handed out in call order, so the first texture uniform set in a pass gets unit 0
      // and the second unit 1. The sampler uniform is set to the unit number, not to the texture
      // name.
      const GLint unit = nextUnit++;
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      // The texture goes to the unit glActiveTexture just selected and stays bound after return,
      // so the draw can sample it.
      glBindTexture(u.kind == UNIFORM_TEXTURE_1D ? GL_TEXTURE_1D : GL_TEXTURE_2D, Element<std::uint32_t>(u, 0));
      glUniform1i(location, unit);
      break;
    }
  }
}

// An active attribute or uniform still waiting for a value. Matched entries are erased, so
// whatever remains is printed as not set.
struct ActiveName {
  std::string name;
  GLint location;
};

void PrintNotSet(const char* heading, const std::vector<ActiveName>& remaining) {
  std::printf("%s\n", heading);
  for (const ActiveName& a : remaining) std::printf("%s\n", a.name.c_str());
}

}  // namespace

UniformValue MakeUniformInt(std::int32_t value) { return MakeUniform(UNIFORM_INT, {value}); }
UniformValue MakeUniformFloat(float value) { return MakeUniform(UNIFORM_FLOAT, {value}); }
UniformValue MakeUniformVec3(float x, float y, float z) { return MakeUniform(UNIFORM_VEC3, {x, y, z}); }
UniformValue MakeUniformMat4(const Matrix4& m) {
  UniformValue u;
  u.kind = UNIFORM_MAT4;
  std::memcpy(u.payload, m.data(), 16 * sizeof(float));
  return u;
}
// Holds only the GL texture name; the unit it is sampled from is chosen later, when SetUniform
// runs.
UniformValue MakeUniformTexture2D(std::uint32_t texture) { return MakeUniform(UNIFORM_TEXTURE_2D, {texture}); }

// Any GL error pending at this point is printed, including one left by an earlier call, and the
// name is still returned.
std::uint32_t CreateBufferObject(const void* data, std::int64_t size, GLEnum target, GLEnum usage) {
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(target, name);
  glBufferData(target, static_cast<GLsizeiptr>(size), data, usage);
  if (GLenum error = glGetError(); error != GL_NO_ERROR)
    std::printf(" Create Buffer Error: %u\n", static_cast<unsigned>(error));
  return name;
}

// Fills a four-vertex triangle strip with one instance and no index, feedback, restart or culling.
// It copies 64 bytes of positions (16 floats) and 32 bytes of texture coordinates (8 floats) into
// two new static buffers, so both arrays must be at least that long.
Pod CreatePod(std::uint32_t program, const UniformMap& uniforms, const float* positions, const float* texCoords) {
  Pod pod;
  pod.primitive = GL_TRIANGLE_STRIP;
  pod.firstVertex = 0;
  pod.vertexCount = 4;
  pod.instanceCount = 1;
  pod.program = program;
  const std::uint32_t positionBuffer = CreateBufferObject(positions, 64, GL_ARRAY_BUFFER, GL_STATIC_DRAW);
  const std::uint32_t texCoordBuffer = CreateBufferObject(texCoords, 32, GL_ARRAY_BUFFER, GL_STATIC_DRAW);
  pod.buffers = {positionBuffer, texCoordBuffer};
  pod.uniforms = uniforms;
  // Strides are tightly packed: 16 bytes for four floats per position and 8 bytes for two per
  // coordinate. Both texture-coordinate names point to the same buffer, so a shader using either
  // one is fed; BindPodAttributes never looks up the name the program lacks.
  pod.attributes["vertex"] = {positionBuffer, 4, GL_FLOAT, 16};
  pod.attributes["tex"] = {texCoordBuffer, 2, GL_FLOAT, 8};
  pod.attributes["texCoordIn"] = {texCoordBuffer, 2, GL_FLOAT, 8};
  return pod;
}

void DestroyPod(Pod* pod) {
  if (!pod) return;
  pod->uniforms.clear();
  pod->attributes.clear();
  pod->buffers.clear();
}

// Lists the program's active attributes with their locations. Then, inside vertexArray, it records
// a buffer pointer for each one the map names; map entries for names the program lacks are never
// looked at.
void BindPodAttributes(std::uint32_t vertexArray, std::uint32_t program, const AttributeMap& attributes) {
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
  if (GLenum error = glGetError(); error != GL_NO_ERROR)
    std::printf("Active Attrib Error: %x\n", static_cast<unsigned>(error));
  if (count < 1) std::printf("No Active Attribs shader: %u\n", static_cast<unsigned>(program));

  std::vector<ActiveName> working;
  for (GLint index = 0; index < count; ++index) {
    char name[kNameBufferSize] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(program, static_cast<GLuint>(index), kNameBufferSize, nullptr, &size, &type, name);
    if (std::strncmp(name, "gl_", 3) == 0) continue;  // built-in inputs are fed by GL itself
    const GLint location = glGetAttribLocation(program, name);
    // An attribute GL gives no location for is left out, so it is never reported as unset.
    if (location != -1) working.push_back({name, location});
    if (GLenum error = glGetError(); error != GL_NO_ERROR)
      std::printf("Attrib Location:%s%u\n", name, static_cast<unsigned>(error));
  }

  // The vertex array must be bound before the pointer calls, because it is what records each
  // attribute's buffer, layout and enable flag.
  glBindVertexArray(vertexArray);
  for (auto it = working.begin(); it != working.end();) {
    auto binding = attributes.find(it->name);
    if (binding == attributes.end()) {
      ++it;
      continue;
    }
    const AttributeBinding& b = binding->second;
    // glVertexAttribPointer captures whatever buffer is bound to GL_ARRAY_BUFFER at the call, so
    // the bind must come first.
    glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) std::printf("Buff:%u\n", static_cast<unsigned>(error));
    const auto location = static_cast<GLuint>(it->location);
    glVertexAttribPointer(location, b.components, b.componentType, GL_FALSE, b.stride, nullptr);
    glEnableVertexAttribArray(location);
    if (GLenum error = glGetError(); error != GL_NO_ERROR)
      std::printf(" Vertex Attrib: %u\n", static_cast<unsigned>(error));
    it = working.erase(it);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Unbinding the vertex array keeps later buffer binds from changing the state recorded in it.
  glBindVertexArray(0);
  if (!working.empty()) PrintNotSet("The Following Attributes are not set:", working);
}

// Uses the same match-and-report scheme as BindPodAttributes, but for uniforms. An unlinked
// program is only reported; the queries and sets still run.
void SetPodUniforms(std::uint32_t program, const UniformMap& uniforms) {
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) std::printf("Program Not Linked : %u\n", static_cast<unsigned>(program));
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  if (count < 1) std::printf("No Active Uniforms for prog: %u\n", static_cast<unsigned>(program));

  std::vector<ActiveName> working;
  for (GLint index = 0; index < count; ++index) {
    char name[kNameBufferSize] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(index), kNameBufferSize, nullptr, &size, &type, name);
    working.push_back({name, glGetUniformLocation(program, name)});
  }

  // Texture units restart at 0 on each call, so one pass's units never depend on an earlier pass.
  GLint nextUnit = 0;
  // glUniform calls write to the current program, so it must be in use before the loop; it stays
  // in use after return.
  glUseProgram(program);
  for (auto it = working.begin(); it != working.end();) {
    auto value = uniforms.find(it->name);
    if (value == uniforms.end()) {
      ++it;
      continue;
    }
    SetUniform(it->location, value->second, nextUnit);
    // The name, location and decoded value are printed so that the failing set can be told apart
    // from the rest.
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
      std::printf("Uniform Error: %s:%d:%u\n", it->name.c_str(), it->location, static_cast<unsigned>(error));
      std::printf("Uni Index: %d\n", it->location);
      std::printf("Uni Value: %s\n", ValueText(value->second).c_str());
    }
    it = working.erase(it);
  }
  if (!working.empty()) {
    std::printf("Num Uniforms: %d\n", count);
    PrintNotSet("The Following Uniforms are not set:", working);
  }
}

// Draws the pod once into frameBufferId with the given program and vertex array, setting the
// viewport first. Culling, primitive restart and transform feedback are switched on only when the
// pod's field is nonzero, and off again after the draw. A pod from CreatePod has all three at zero
// and draws as glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1).
void DrawPod(const Viewport& viewport, const Pod& pod, std::uint32_t vertexArray, std::uint32_t frameBufferId,
             std::uint32_t program) {
  if (pod.cullFace != 0) {
    glEnable(GL_CULL_FACE);
    glCullFace(pod.cullFace);
  }
  if (pod.restartIndex != 0) {
    glEnable(GL_PRIMITIVE_RESTART);
    glPrimitiveRestartIndex(pod.restartIndex);
  }
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBufferId);
  glUseProgram(program);
  glBindVertexArray(vertexArray);
  const bool feedback = pod.feedbackBuffer != 0;
  if (feedback) {
    // Rasterizer discard keeps a feedback draw from writing fragments; only the captured vertices
    // reach feedbackBuffer at binding point 0.
    glEnable(GL_RASTERIZER_DISCARD);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, pod.feedbackBuffer);
    glBeginTransformFeedback(pod.feedbackPrimitive);
  }
  if (pod.indexBuffer != 0) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, pod.indexBuffer);
    // With an index buffer, vertexCount is the number of unsigned 32-bit indices read from offset
    // 0, and firstVertex is not used.
    glDrawElementsInstanced(pod.primitive, pod.vertexCount, GL_UNSIGNED_INT, nullptr, pod.instanceCount);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  } else {
    glDrawArraysInstanced(pod.primitive, pod.firstVertex, pod.vertexCount, pod.instanceCount);
  }
  if (feedback) {
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
  }
  if (pod.restartIndex != 0) glDisable(GL_PRIMITIVE_RESTART);
  if (pod.cullFace != 0) glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Builds a pod for one quad and hands its buffer names to GLBuffer owners, so any exit deletes
// them. It binds attributes and uniforms into a fresh vertex array, draws, then deletes the vertex
// array before the buffers.
void RunPass(const FrameBuffer& target, std::uint32_t program, const UniformMap& uniforms, bool sizedQuad,
             float halfWidth, float halfHeight, bool textureBarrier) {
  // Frame buffer 0 is the hidden window's: a target that could not be made takes no draw.
  if (target.frameBufferId == 0) return;
  const float hw = halfWidth, hh = halfHeight;
  // Example: halfWidth 0.5 and halfHeight 0.25 give corners at x ±0.5, y ±0.25 in clip space, so
  // the quad covers the middle half of the target's width and the middle quarter of its height.
  const float sizedQuadPositions[16] = {-hw, -hh, 0, 1, hw, -hh, 0, 1, -hw, hh, 0, 1, hw, hh, 0, 1};
  Pod pod = CreatePod(program, uniforms, sizedQuad ? sizedQuadPositions : kDefaultQuad, kQuadTexCoords);
  std::vector<GLBuffer> buffers;  // owned for this draw only
  for (std::uint32_t name : pod.buffers) buffers.emplace_back(name);

  // Only where the driver offers it; no pass of the effect asks for it.
  if (textureBarrier && glTextureBarrierNV) glTextureBarrierNV();
  GLVertexArray vertexArray = GLVertexArray::Generate();
  BindPodAttributes(vertexArray.get(), program, pod.attributes);
  SetPodUniforms(program, pod.uniforms);
  // The viewport is the target's colour texture size, so clip space -1..1 maps onto the whole
  // target.
  DrawPod(Viewport{0, 0, target.colorTexture.width, target.colorTexture.height}, pod, vertexArray.get(),
          target.frameBufferId, program);
  vertexArray.reset();
  buffers.clear();
  // By now the buffer names are deleted by their owners, so this only empties the pod's maps and
  // list.
  DestroyPod(&pod);
}
