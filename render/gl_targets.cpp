/*
 * Makes render targets with a single colour attachment and moves pixels between them and host
 * worlds. CreateFrameBuffer creates a texture, attaches it to a new frame buffer and clears the
 * pair to transparent black. A frameBufferId of 0 marks a target that failed its completeness
 * check, and the blit, clear and read-back functions do nothing for it. Host worlds are addressed
 * in place through GL's row-length setting, after a check of bit depth and row size.
 */
#include "render/gl_targets.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Format and type describe the empty glTexImage2D upload; filter is used as both the min and mag
// filter.
struct PixelTransfer {
  GLenum format, type, filter;
};

// Depth and integer formats get nearest filtering, since GL treats an integer texture with linear
// filtering as incomplete. Every other format is taken as float RGBA with linear filtering.
PixelTransfer TransferFor(GLEnum internalFormat) {
  switch (internalFormat) {
    case GL_DEPTH_COMPONENT32F:
    case GL_DEPTH32F_STENCIL8:
      return {GL_DEPTH_COMPONENT, GL_FLOAT, GL_NEAREST};
    case GL_RGBA32I:
      return {GL_RGBA_INTEGER, GL_INT, GL_NEAREST};
    default:
      return {GL_RGBA, GL_FLOAT, GL_LINEAR};
  }
}

const char* FramebufferStatusName(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_UNDEFINED: return "GL_FRAMEBUFFER_UNDEFINED";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "GL_FRAMEBUFFER_UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS: return "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS";
    default: return "";
  }
}

// Host pixels are four 8-bit or four float channels; the host gives no other depth.
int BytesPerPixel(std::int32_t bitDepth) {
  // Any other depth yields 0, which makes HasAddressableRows refuse the world.
  switch (bitDepth) {
    case 8: return 4;
    case 32: return 16;
    default: return 0;
  }
}

// Rows are addressed in place, so a world whose rows are shorter than its width would let GL
// read or write past the host's memory.
bool HasAddressableRows(const PF_EffectWorld& world, int bytesPerPixel) {
  // Example: an 8-bit world 100 pixels wide needs rowbytes of at least 400, and a 32-bit one 1600.
  // Widening to long long keeps width times pixel size from overflowing.
  return bytesPerPixel > 0 && world.data && world.width >= 1 && world.height >= 1 &&
         static_cast<long long>(world.rowbytes) >= static_cast<long long>(world.width) * bytesPerPixel;
}

void ClearBoundTarget(GLuint frameBufferId) {
  glBindFramebuffer(GL_FRAMEBUFFER, frameBufferId);
  // The mask is reset so earlier channel masking cannot leave channels uncleared. The scissor is
  // left alone, so an enabled scissor limits the clear to its box.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace

TextureDesc CreateTexture(std::int32_t width, std::int32_t height, bool repeatT, std::uint32_t samples,
                          GLEnum internalFormat) {
  const PixelTransfer transfer = TransferFor(internalFormat);
  if (internalFormat == GL_RGBA32I) std::printf("Image Type is INT\n");
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);

  GLuint name = 0;
  glGenTextures(1, &name);
  // One sample or fewer gives an ordinary 2D texture. More gives a multisample texture, which
  // takes no wrap or filter parameters.
  const GLenum target = samples <= 1 ? GL_TEXTURE_2D : GL_TEXTURE_2D_MULTISAMPLE;
  glBindTexture(target, name);
  if (target == GL_TEXTURE_2D) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(transfer.filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(transfer.filter));
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, transfer.format,
                 transfer.type, nullptr);
  } else {
    // Requested samples are clamped to GL_MAX_SAMPLES, so asking for 16 where the limit is 8 makes
    // 8; fixed sample locations are requested.
    const std::uint32_t count = std::min(samples, static_cast<std::uint32_t>(std::max(maxSamples, 0)));
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLsizei>(count), internalFormat, width, height,
                            GL_TRUE);
  }
  glBindTexture(target, 0);
  return {width, height, 1, internalFormat, name, target, true};
}

// Attaches desc's texture as colour attachment 0 of a new frame buffer. If it is incomplete (also
// when desc has no texture, so nothing is attached), it prints the status, deletes the frame
// buffer and returns 0, leaving the texture to the caller. If complete, it returns the name still
// bound.
std::uint32_t CreateFrameBufferObject(const TextureDesc& desc) {
  GLuint name = 0;
  glGenFramebuffers(1, &name);
  glBindFramebuffer(GL_FRAMEBUFFER, name);
  if (desc.textureId != 0)
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, desc.target, desc.textureId, 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return name;
  std::printf("Framebuffer Error - %sCode: %u\n", FramebufferStatusName(status), static_cast<unsigned>(status));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &name);
  return 0;
}

FrameBuffer CreateFrameBuffer(std::int32_t width, std::int32_t height, bool repeatT, std::uint32_t samples,
                              GLEnum internalFormat) {
  FrameBuffer fb;
  fb.colorTexture = CreateTexture(width, height, repeatT, samples, internalFormat);
  fb.frameBufferId = CreateFrameBufferObject(fb.colorTexture);
  // Only a complete target is cleared; a failed one still carries its texture, which
  // DestroyFrameBuffer frees.
  if (fb.frameBufferId != 0) ClearBoundTarget(fb.frameBufferId);
  return fb;
}

FrameBuffer CreateFrameBufferForWorld(const PF_EffectWorld& world, bool repeatT, std::uint32_t samples,
                                      GLEnum internalFormat) {
  return CreateFrameBuffer(world.width, world.height, repeatT, samples, internalFormat);
}

bool FrameBuffersMade(std::initializer_list<std::reference_wrapper<const FrameBuffer>> targets) {
  for (const FrameBuffer& fb : targets)
    if (fb.frameBufferId == 0) return false;
  return true;
}

// Deletes the texture (or a buffer, when isTexture is false) and the frame buffer, zeroing each
// id, so a second call deletes nothing.
void DestroyFrameBuffer(FrameBuffer* fb) {
  if (!fb) return;
  // A target whose check failed still owns its texture.
  TextureDesc& texture = fb->colorTexture;
  if (texture.textureId != 0) {
    if (texture.isTexture)
      glDeleteTextures(1, &texture.textureId);
    else
      glDeleteBuffers(1, &texture.textureId);
    texture.textureId = 0;
  }
  if (fb->frameBufferId != 0) {
    glDeleteFramebuffers(1, &fb->frameBufferId);
    fb->frameBufferId = 0;
  }
}

// Copies a rectangle of dst's size from src's origin to dst's origin. From a multisample source
// into a single-sample target of the same size, this resolves the samples.
void BlitFrameBuffer(const FrameBuffer& src, const FrameBuffer& dst) {
  if (src.frameBufferId == 0 || dst.frameBufferId == 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, src.frameBufferId);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dst.frameBufferId);
  const GLint w = dst.colorTexture.width;
  const GLint h = dst.colorTexture.height;
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void ClearFrameBuffer(const FrameBuffer& fb) {
  if (fb.frameBufferId != 0) ClearBoundTarget(fb.frameBufferId);
}

void ClearWorldPixels(PF_EffectWorld& world, std::int32_t bitDepth) {
  const int bytesPerPixel = BytesPerPixel(bitDepth);
  if (!HasAddressableRows(world, bytesPerPixel)) return;
  const std::size_t row = static_cast<std::size_t>(world.width) * static_cast<std::size_t>(bytesPerPixel);
  for (A_long y = 0; y < world.height; ++y)
    std::memset(static_cast<char*>(world.data) + static_cast<std::ptrdiff_t>(y) * world.rowbytes, 0, row);
}

void UploadWorldTexture(std::uint32_t textureId, std::int32_t bitDepth, const PF_EffectWorld& world) {
  const int bytesPerPixel = BytesPerPixel(bitDepth);
  if (!HasAddressableRows(world, bytesPerPixel)) return;
  glBindTexture(GL_TEXTURE_2D, textureId);
  // Row length in pixels lets GL step by the host's row stride: rowbytes 4096 at 8 bits is 1024
  // pixels per row, even for a 1000-pixel-wide world. It is reset to 0 afterwards so later uploads
  // assume packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, world.rowbytes / bytesPerPixel);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, world.width, world.height, GL_RGBA,
                  bitDepth == 32 ? GL_FLOAT : GL_UNSIGNED_BYTE, world.data);
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void ReadBackFrameBuffer(const FrameBuffer& fb, std::int32_t bitDepth, PF_EffectWorld* world, std::int32_t x,
                         std::int32_t y, GLEnum readBuffer) {
  // Waits for all queued GL work, so the draws into fb are finished before reading.
  glFinish();
  if (fb.frameBufferId == 0 || !world || world->width < 1 || world->height < 1) return;
  const int bytesPerPixel = BytesPerPixel(bitDepth);
  if (!HasAddressableRows(*world, bytesPerPixel)) return;
  // With no pack buffer bound, glReadPixels treats world->data as client memory rather than as an
  // offset into a buffer.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fb.frameBufferId);
  glReadBuffer(readBuffer);
  glPixelStorei(GL_PACK_ROW_LENGTH, world->rowbytes / bytesPerPixel);
  // Reads a world-sized rectangle starting at GL pixel (x, y): GL row y goes to the world's first
  // row, row y+1 to its second.
  glReadPixels(x, y, world->width, world->height, GL_RGBA, bitDepth == 32 ? GL_FLOAT : GL_UNSIGNED_BYTE,
               world->data);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
