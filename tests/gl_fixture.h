// A real GL context (Mesa llvmpipe under Xvfb) with the ten programs, and small helpers to make
// textures from pixel values, draw with a program and read the target back.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "render/draw_records.h"
#include "render/gl_targets.h"
#include "render/platform/gl_context.h"
#include "render/program_set.h"

// A host image of a chosen depth with padded rows, filled with a distinct pattern.
struct HostImage {
  int width, height, bitDepth, rowbytes;
  std::vector<unsigned char> bytes;
  PF_EffectWorld world{};

  HostImage(int w, int h, int depth, int paddingBytes) : width(w), height(h), bitDepth(depth) {
    rowbytes = w * (depth == 32 ? 16 : 4) + paddingBytes;
    bytes.assign(static_cast<size_t>(rowbytes) * static_cast<size_t>(h), 0);
    world.data = bytes.data();
    world.rowbytes = rowbytes;
    world.width = w;
    world.height = h;
  }
  float* FloatPixel(int x, int y) { return reinterpret_cast<float*>(bytes.data() + y * rowbytes + x * 16); }
  unsigned char* BytePixel(int x, int y) { return bytes.data() + y * rowbytes + x * 4; }
  // Channel values that differ from pixel to pixel and channel to channel.
  void FillPattern() {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) {
          const int v = (x * 37 + y * 101 + c * 59 + 13) % 256;
          if (bitDepth == 32)
            FloatPixel(x, y)[c] = static_cast<float>(v) / 255.0f;
          else
            BytePixel(x, y)[c] = static_cast<unsigned char>(v);
        }
  }
  bool SamePixels(const HostImage& other) const {
    const int pixelBytes = width * (bitDepth == 32 ? 16 : 4);
    for (int y = 0; y < height; ++y)
      if (std::memcmp(bytes.data() + y * rowbytes, other.bytes.data() + y * other.rowbytes, pixelBytes) != 0)
        return false;
    return true;
  }
};

inline void ExpectNoGLError(const std::string& where) {
  const GLenum error = glGetError();
  EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR)) << "GL error after " << where;
}

class GLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = CreateGLContext(nullptr, nullptr);
    ASSERT_NE(context_, nullptr) << "no GL context: run the tests under scripts/with-display";
    BuildProgramSet(&programs);
    ExpectNoGLError("building the programs");
  }
  void TearDown() override {
    if (!context_) return;
    for (FrameBuffer& fb : targets_) DestroyFrameBuffer(&fb);
    DeleteProgramSet(&programs);
    DestroyGLContext(context_);
    DeleteGLContextRecord(context_);
  }

  // A single-sample float target of w x h holding rgba (top row first, four floats a pixel).
  const FrameBuffer& Texture(int w, int h, const std::vector<float>& rgba, bool repeatT = false) {
    HostImage image(w, h, 32, 0);
    std::memcpy(image.bytes.data(), rgba.data(), rgba.size() * sizeof(float));
    const FrameBuffer& fb = Target(w, h, repeatT);
    UploadWorldTexture(fb.colorTexture.textureId, 32, image.world);
    ExpectNoGLError("uploading a texture");
    return fb;
  }
  const FrameBuffer& Target(int w, int h, bool repeatT = false, unsigned samples = 0) {
    targets_.push_back(CreateFrameBuffer(w, h, repeatT, samples, GL_RGBA32F));
    return targets_.back();
  }
  // Draws the program over the whole of a new w x h target and returns its pixels.
  std::vector<float> Draw(ProgramSlot slot, const UniformMap& uniforms, int w, int h) {
    const FrameBuffer& fb = Target(w, h);
    RunPass(fb, programs[slot], uniforms, false, 0, 0, false);
    ExpectNoGLError("drawing with program slot " + std::to_string(slot));
    return Pixels(fb);
  }
  static std::vector<float> Pixels(const FrameBuffer& fb) {
    const int w = fb.colorTexture.width, h = fb.colorTexture.height;
    HostImage image(w, h, 32, 0);
    ReadBackFrameBuffer(fb, 32, &image.world, 0, 0, GL_COLOR_ATTACHMENT0);
    std::vector<float> out(static_cast<size_t>(w * h * 4));
    std::memcpy(out.data(), image.bytes.data(), out.size() * sizeof(float));
    return out;
  }

  ProgramSet programs;
  GLContextRecord* context_ = nullptr;

 private:
  std::deque<FrameBuffer> targets_;  // references stay valid as targets are added
};

// Index of channel c of pixel (x, y) in a w-wide pixel vector.
inline size_t At(int w, int x, int y, int c = 0) { return static_cast<size_t>((y * w + x) * 4 + c); }
