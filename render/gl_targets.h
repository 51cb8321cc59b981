// Render targets (one colour texture and one frame-buffer object) and the transfer of host
// images into textures and back. Every operation works on the calling thread's current context;
// objects live for one pass. Problems are written to standard output, never returned.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "sdk/pf_effect.h"

using GLEnum = std::uint32_t;  // a GL enum value, without pulling GL headers into every pass

// One texture made by CreateTexture.
struct TextureDesc {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 0;       // always 1
  GLEnum internalFormat = 0;    // GL_RGBA32F for every caller
  std::uint32_t textureId = 0;  // 0 for none
  GLEnum target = 0;            // GL_TEXTURE_2D or GL_TEXTURE_2D_MULTISAMPLE
  bool isTexture = false;       // false: textureId names a buffer object
};

// A render target of colorTexture's size; held by value.
struct FrameBuffer {
  std::uint32_t frameBufferId = 0;  // 0 when there is none
  TextureDesc colorTexture;
};

// samples 0 or 1 gives a GL_TEXTURE_2D, more a multisample texture with at most the context's maximum.
TextureDesc CreateTexture(std::int32_t width, std::int32_t height, bool repeatT, std::uint32_t samples,
                          GLEnum internalFormat);
// 0 (after a report) when the frame buffer is incomplete; on success it stays bound to GL_FRAMEBUFFER.
std::uint32_t CreateFrameBufferObject(const TextureDesc& desc);
// A new target cleared to transparent black.
FrameBuffer CreateFrameBuffer(std::int32_t width, std::int32_t height, bool repeatT, std::uint32_t samples,
                              GLEnum internalFormat);
FrameBuffer CreateFrameBufferForWorld(const PF_EffectWorld& world, bool repeatT, std::uint32_t samples,
                                      GLEnum internalFormat);
// Whether every target given was made. One that could not be (out of memory, past the size
// limit) has no frame buffer and a texture without storage, which samples as opaque black: a pass
// must not let what it draws from such a target reach the host's frame.
bool FrameBuffersMade(std::initializer_list<std::reference_wrapper<const FrameBuffer>> targets);
// What a pass answers for a frame it could not draw because a target could not be made: the
// host's out-of-memory code, so that the host fails the frame instead of keeping a blank one.
constexpr PF_Err kTargetNotMade = PF_Err_OUT_OF_MEMORY;
// Deletes the texture and the frame buffer and zeroes their names; safe on null or twice.
void DestroyFrameBuffer(FrameBuffer* fb);
// Copies the destination's rectangle from src to dst (resolving a multisample source).
void BlitFrameBuffer(const FrameBuffer& src, const FrameBuffer& dst);
void ClearFrameBuffer(const FrameBuffer& fb);
// Sets every pixel of the host world to transparent black, leaving row padding alone; no GL.
void ClearWorldPixels(PF_EffectWorld& world, std::int32_t bitDepth);
// Copies the host rows in place (through the unpack row length) into a single-sample texture.
void UploadWorldTexture(std::uint32_t textureId, std::int32_t bitDepth, const PF_EffectWorld& world);
// Reads the target back into the host rows in place; nothing for an absent or empty world, or a
// target without a frame buffer (GL would read the hidden window's pixels instead).
void ReadBackFrameBuffer(const FrameBuffer& fb, std::int32_t bitDepth, PF_EffectWorld* world, std::int32_t x,
                         std::int32_t y, GLEnum readBuffer);

// Owns one target for a pass: destroyed when the owner goes, whatever way the pass returns.
class ScopedFrameBuffer {
 public:
  ScopedFrameBuffer() = default;
  explicit ScopedFrameBuffer(const FrameBuffer& fb) : fb_(fb) {}
  ~ScopedFrameBuffer() { DestroyFrameBuffer(&fb_); }
  ScopedFrameBuffer(ScopedFrameBuffer&& other) noexcept : fb_(other.release()) {}
  ScopedFrameBuffer& operator=(ScopedFrameBuffer&& other) noexcept {
    if (this != &other) {
      DestroyFrameBuffer(&fb_);
      fb_ = other.release();
    }
    return *this;
  }
  ScopedFrameBuffer(const ScopedFrameBuffer&) = delete;
  ScopedFrameBuffer& operator=(const ScopedFrameBuffer&) = delete;

  const FrameBuffer& get() const { return fb_; }
  const FrameBuffer* operator->() const { return &fb_; }
  FrameBuffer release() {
    FrameBuffer fb = fb_;
    fb_ = FrameBuffer{};
    return fb;
  }

 private:
  FrameBuffer fb_;
};
