// The draw of one screen quad with one program and named uniform values into a target
// (RunPass), and the records it is made of. Everything runs on the calling thread's current
// context; nothing is cached between draws; GL problems are written to standard output.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/gl_targets.h"
#include "render/matrix.h"

enum UniformKind : std::int32_t {
  UNIFORM_UINT = 0,
  UNIFORM_INT = 1,
  UNIFORM_IVEC2 = 2,
  UNIFORM_IVEC3 = 3,
  UNIFORM_IVEC4 = 4,
  UNIFORM_FLOAT = 5,
  UNIFORM_VEC2 = 6,
  UNIFORM_VEC3 = 7,
  UNIFORM_VEC4 = 8,
  UNIFORM_MAT4 = 9,
  UNIFORM_TEXTURE_1D = 10,
  UNIFORM_TEXTURE_2D = 11,
};

// A kind and up to sixteen 4-byte elements (ints, uint32s or floats, by kind) from the first byte on.
struct UniformValue {
  UniformKind kind = UNIFORM_INT;
  alignas(4) unsigned char payload[64] = {};
};

UniformValue MakeUniformInt(std::int32_t value);
UniformValue MakeUniformFloat(float value);
UniformValue MakeUniformVec3(float x, float y, float z);
UniformValue MakeUniformMat4(const Matrix4& m);  // column-major, uploaded untransposed
UniformValue MakeUniformTexture2D(std::uint32_t texture);

// Uniform values by GLSL name; a pass keeps one and changes entries between draws.
using UniformMap = std::unordered_map<std::string, UniformValue>;

// How one vertex attribute is fed: from the buffer's first byte, not normalised.
struct AttributeBinding {
  std::uint32_t buffer = 0;
  std::int32_t components = 0;
  GLEnum componentType = 0;
  std::int32_t stride = 0;
};

using AttributeMap = std::unordered_map<std::string, AttributeBinding>;

// The record of one draw. It owns the names in buffers: positions first, texture coordinates second.
struct Pod {
  GLEnum primitive = 0;
  std::int32_t firstVertex = 0;
  std::int32_t vertexCount = 0;
  std::uint32_t indexBuffer = 0;
  std::uint32_t feedbackBuffer = 0;
  std::int32_t instanceCount = 0;
  GLEnum feedbackPrimitive = 0;
  std::uint32_t restartIndex = 0;
  GLEnum cullFace = 0;
  std::uint32_t program = 0;
  UniformMap uniforms;
  AttributeMap attributes;
  std::vector<std::uint32_t> buffers;
};

struct Viewport {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// A new buffer, left bound to target.
std::uint32_t CreateBufferObject(const void* data, std::int64_t size, GLEnum target, GLEnum usage);
// positions: 16 floats (four x, y, 0, 1 vertices); texCoords: 8 floats; triangle-strip order.
Pod CreatePod(std::uint32_t program, const UniformMap& uniforms, const float* positions, const float* texCoords);
// Releases the maps and the list; deletes no GL object.
void DestroyPod(Pod* pod);
void BindPodAttributes(std::uint32_t vertexArray, std::uint32_t program, const AttributeMap& attributes);
void SetPodUniforms(std::uint32_t program, const UniformMap& uniforms);
void DrawPod(const Viewport& viewport, const Pod& pod, std::uint32_t vertexArray, std::uint32_t frameBufferId,
             std::uint32_t program);

// Draws the default quad (the whole target) or, with sizedQuad, one of half size hw x hh.
// A target without a frame buffer takes nothing.
void RunPass(const FrameBuffer& target, std::uint32_t program, const UniformMap& uniforms, bool sizedQuad,
             float halfWidth, float halfHeight, bool textureBarrier);
