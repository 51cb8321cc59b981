// Render targets on llvmpipe: creation, sample counts, clearing, upload and read-back in place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gl_fixture.h"

namespace {

using GLTargets = GLTest;

// Asks GL for the sample count of level 0 of the texture and unbinds the target afterwards, so no
// texture stays bound. The -1 start is returned unchanged if the query writes nothing.
GLint TextureSamples(const TextureDesc& t) {
  GLint samples = -1;
  glBindTexture(t.target, t.textureId);
  glGetTexLevelParameteriv(t.target, 0, GL_TEXTURE_SAMPLES, &samples);
  glBindTexture(t.target, 0);
  return samples;
}

// Each case pairs a requested count with the target it must yield. Counts 0 and 1 give a plain 2D
// texture. The maximum gives a multisample texture with exactly that many samples. Four times the
// maximum is clamped back, so with a maximum of 4 a request of 16 still reads back 4.
TEST_F(GLTargets, SampleCountsChooseTheTargetAndAreClampedToTheMaximum) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A maximum of at least 2 keeps the maximum case on the multisample path, apart from the
  // single-sample cases.
  ASSERT_GE(maxSamples, 2);
  struct Case {
    unsigned samples;
    GLenum target;
    GLint expected;
  };
  const Case cases[] = {
      {0, GL_TEXTURE_2D, 0},
      {1, GL_TEXTURE_2D, 0},
      {static_cast<unsigned>(maxSamples), GL_TEXTURE_2D_MULTISAMPLE, maxSamples},
      {static_cast<unsigned>(maxSamples) * 4, GL_TEXTURE_2D_MULTISAMPLE, maxSamples},
  };
  for (const Case& c : cases) {
    const FrameBuffer& fb = Target(16, 8, false, c.samples);
    ExpectNoGLError("creating a target");
    EXPECT_NE(fb.frameBufferId, 0u) << c.samples;
    EXPECT_EQ(fb.colorTexture.target, c.target) << c.samples;
    EXPECT_EQ(fb.colorTexture.width, 16);
    EXPECT_EQ(fb.colorTexture.height, 8);
    EXPECT_EQ(fb.colorTexture.depth, 1);
    EXPECT_TRUE(fb.colorTexture.isTexture);
    // Only multisample textures are queried. The sample count of a plain 2D texture is no part of
    // the check.
    if (c.target == GL_TEXTURE_2D_MULTISAMPLE) {
      EXPECT_EQ(TextureSamples(fb.colorTexture), c.expected) << c.samples;
    }
  }
}

// The 9x4 32-bit image has 32 bytes of padding per row and is prefilled with 0x7F. Every channel
// of every pixel must come back 0.0. The last byte lies in the final row's padding, so it must
// keep 0x7F.
TEST_F(GLTargets, ANewTargetReadsBackAsZeros) {
  HostImage image(9, 4, 32, 32);
  for (unsigned char& b : image.bytes) b = 0x7F;
  ReadBackFrameBuffer(Target(9, 4), 32, &image.world, 0, 0, GL_COLOR_ATTACHMENT0);
  ExpectNoGLError("reading back");
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(image.FloatPixel(x, y)[c], 0.0f) << x << "," << y;
  EXPECT_EQ(image.bytes.back(), 0x7F) << "the row padding was written";
}

struct WorldCase {
  int bitDepth, width, height, padding;
};
// Each case is bit depth, width, height and bytes of padding per row. Both depths are covered, and
// the last case has no padding at all.
constexpr WorldCase kWorldCases[] = {{8, 13, 7, 20}, {8, 4, 3, 4}, {32, 11, 6, 48}, {32, 5, 9, 0}};

// Upload into a target's own texture and read the target back: rows and channels in place.
TEST_F(GLTargets, PaddedWorldsRoundTripExactly) {
  for (const WorldCase& c : kWorldCases) {
    // Failures carry their case, e.g. "8-bit 13x7 +20".
    SCOPED_TRACE(testing::Message() << c.bitDepth << "-bit " << c.width << "x" << c.height << " +" << c.padding);
    HostImage source(c.width, c.height, c.bitDepth, c.padding);
    source.FillPattern();
    const FrameBuffer& fb = Target(c.width, c.height);
    UploadWorldTexture(fb.colorTexture.textureId, c.bitDepth, source.world);
    ExpectNoGLError("uploading");
    // After the upload the unpack row length must read 0 again. A value left over would make later
    // uploads of other widths read with the wrong stride.
    GLint rowLength = -1;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(rowLength, 0);

    HostImage result(c.width, c.height, c.bitDepth, c.padding);
    // Prefilling with 0xEE makes any write into the row padding visible.
    for (unsigned char& b : result.bytes) b = 0xEE;
    ReadBackFrameBuffer(fb, c.bitDepth, &result.world, 0, 0, GL_COLOR_ATTACHMENT0);
    ExpectNoGLError("reading back");
    // Read-back is held to the same rule for the pack row length.
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(rowLength, 0);
    EXPECT_TRUE(result.SamePixels(source));
    if (c.padding) {
      // The last byte of the first row lies in its padding whenever padding is non-zero.
      EXPECT_EQ(result.bytes[static_cast<size_t>(result.rowbytes) - 1], 0xEE) << "padding written";
    }
  }
}

// The same through pass-through draws over the default quad: the image stays upright. Linear
// filtering at texel centres is exact to within float rounding, so 8-bit values come back exactly.
TEST_F(GLTargets, PaddedWorldsSurvivePassThroughDraws) {
  for (const WorldCase& c : kWorldCases) {
    SCOPED_TRACE(testing::Message() << c.bitDepth << "-bit " << c.width << "x" << c.height << " +" << c.padding);
    HostImage source(c.width, c.height, c.bitDepth, c.padding);
    source.FillPattern();
    // current starts at the target holding the upload. Each pass draws into a new target, which
    // becomes the next pass's source, so after the loop current is the fourth copy.
    const FrameBuffer* current = &Target(c.width, c.height);
    UploadWorldTexture(current->colorTexture.textureId, c.bitDepth, source.world);
    // The channel copy moves alpha to the front; four of them give the order back.
    for (int i = 0; i < 4; ++i) {
      UniformMap u;
      u["videoTexture"] = MakeUniformTexture2D(current->colorTexture.textureId);
      const FrameBuffer& next = Target(c.width, c.height);
      RunPass(next, programs[PROGRAM_OUTPUT_COPY], u, false, 0, 0, false);
      current = &next;
    }
    HostImage result(c.width, c.height, c.bitDepth, c.padding);
    ReadBackFrameBuffer(*current, c.bitDepth, &result.world, 0, 0, GL_COLOR_ATTACHMENT0);
    ExpectNoGLError("copying and reading back");
    // 8-bit results must match exactly. Float results are compared per channel within 1e-5 to
    // allow rounding in the sampling.
    if (c.bitDepth == 8) {
      EXPECT_TRUE(result.SamePixels(source));
      continue;
    }
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < 4; ++k)
          ASSERT_NEAR(result.FloatPixel(x, y)[k], source.FloatPixel(x, y)[k], 1e-5) << x << "," << y;
  }
}

// A null world, a world with zero width or height, and a world with too short rows must each leave
// host memory untouched.
TEST_F(GLTargets, ReadBackIntoNoWorldOrAnEmptyOneChangesNothing) {
  const FrameBuffer& fb = Target(4, 4);
  ReadBackFrameBuffer(fb, 8, nullptr, 0, 0, GL_COLOR_ATTACHMENT0);
  HostImage empty(4, 4, 8, 0);
  for (unsigned char& b : empty.bytes) b = 0x55;
  // Width and height are zeroed one at a time, so each zero is checked on its own.
  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}}) {
    empty.world.width = w;
    empty.world.height = h;
    ReadBackFrameBuffer(fb, 8, &empty.world, 0, 0, GL_COLOR_ATTACHMENT0);
  }
  // Rows shorter than the width would have GL write past the host's memory.
  HostImage shortRows(4, 4, 8, 0);
  shortRows.world.rowbytes = 8;
  for (unsigned char& b : shortRows.bytes) b = 0x55;
  ReadBackFrameBuffer(fb, 8, &shortRows.world, 0, 0, GL_COLOR_ATTACHMENT0);
  ExpectNoGLError("reading back");
  // Both images still hold 0x55 in every byte, so neither was written.
  for (const HostImage* image : {&empty, &shortRows})
    for (unsigned char b : image->bytes) ASSERT_EQ(b, 0x55);
}

// A default FrameBuffer has name 0, so blitting to or from it must do nothing and raise no GL
// error. Destroying deletes both GL objects and zeroes the names, so the second destroy and the
// null one find nothing to delete.
TEST_F(GLTargets, DestroyTwiceAndBlitWithAZeroNameDoNothing) {
  FrameBuffer fb = CreateFrameBuffer(4, 4, false, 0, GL_RGBA32F);
  const GLuint texture = fb.colorTexture.textureId;
  const GLuint name = fb.frameBufferId;
  BlitFrameBuffer(fb, FrameBuffer{});
  BlitFrameBuffer(FrameBuffer{}, fb);
  DestroyFrameBuffer(&fb);
  EXPECT_EQ(fb.frameBufferId, 0u);
  EXPECT_EQ(fb.colorTexture.textureId, 0u);
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(glIsFramebuffer(name));
  DestroyFrameBuffer(&fb);
  DestroyFrameBuffer(nullptr);
  ExpectNoGLError("destroying");
}

TEST_F(GLTargets, AScopedTargetIsDestroyedWhenItsOwnerGoes) {
  GLuint texture = 0, name = 0;
  {
    // Moving the owner leaves the source with name 0 and the destination with the objects. Once
    // the scope ends, neither the texture nor the frame buffer exists.
    ScopedFrameBuffer owned(CreateFrameBuffer(4, 4, true, 0, GL_RGBA32F));
    texture = owned->colorTexture.textureId;
    name = owned->frameBufferId;
    EXPECT_TRUE(glIsTexture(texture));
    ScopedFrameBuffer moved(std::move(owned));
    EXPECT_EQ(owned.get().frameBufferId, 0u);
    EXPECT_EQ(moved->frameBufferId, name);
  }
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(glIsFramebuffer(name));
  ExpectNoGLError("scoped target");
}

// A 1x1 texture of (0.25, 0.5, 0.75, 1) is drawn into a 4-sample 8x8 target, and the blit resolves
// it into a single-sample target. The copy puts alpha first, so channel 0 reads 1 and channel 3
// reads 0.75 where drawn.
TEST_F(GLTargets, BlitResolvesAMultisampleTarget) {
  const FrameBuffer& input = Texture(1, 1, {0.25f, 0.5f, 0.75f, 1});
  const FrameBuffer& multi = Target(8, 8, false, 4);
  UniformMap u;
  u["videoTexture"] = MakeUniformTexture2D(input.colorTexture.textureId);
  RunPass(multi, programs[PROGRAM_OUTPUT_COPY], u, true, 1, 0.5f, false);  // the middle half of the rows
  const FrameBuffer& resolved = Target(8, 8);
  BlitFrameBuffer(multi, resolved);
  ExpectNoGLError("resolving");
  const std::vector<float> out = Pixels(resolved);
  for (int y = 0; y < 8; ++y) {
    // For 8 rows the middle half is rows 2 to 5: y=2 is covered and y=6 is not.
    const bool covered = y >= 2 && y < 6;
    EXPECT_FLOAT_EQ(out[At(8, 3, y, 0)], covered ? 1.0f : 0.0f) << "row " << y;
    EXPECT_FLOAT_EQ(out[At(8, 3, y, 3)], covered ? 0.75f : 0.0f) << "row " << y;
  }
}

// An empty TextureDesc gives a frame buffer with nothing attached. The status is printed with its
// name and numeric code, 0 comes back instead of a name, and frame buffer 0 is left bound.
TEST_F(GLTargets, AnIncompleteFrameBufferIsReportedAndGivesZero) {
  testing::internal::CaptureStdout();
  const std::uint32_t name = CreateFrameBufferObject(TextureDesc{});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Framebuffer Error - GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENTCode: 36055\n");
  EXPECT_EQ(name, 0u);
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
}

// Clearing makes all four channels writable and clears to transparent black, whatever mask and
// clear colour the context had; a new target is cleared the same way.
TEST_F(GLTargets, ClearingEmptiesATargetWhateverTheMaskAndClearColour) {
  // Fills a target with opaque white and rebinds 0, so the target holds non-zero pixels before the
  // clear under test.
  auto fillOpaque = [](const FrameBuffer& fb) {
    glBindFramebuffer(GL_FRAMEBUFFER, fb.frameBufferId);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  };
  struct Case {
    const char* name;
    bool reuse;  // clear a drawn target; otherwise make a new one where drawn ones were
  } cases[] = {{"ClearFrameBuffer on a drawn target", true}, {"CreateFrameBuffer after drawn targets went", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameBuffer fb;
    if (c.reuse) {
      fb = Target(8, 4);
      fillOpaque(fb);
    } else {
      // A new target may reuse memory that was left white, so reading zeros shows it was cleared,
      // not merely fresh.
      for (int i = 0; i < 4; ++i) {  // memory the driver may hand out again
        FrameBuffer drawn = CreateFrameBuffer(8, 4, false, 0, GL_RGBA32F);
        fillOpaque(drawn);
        DestroyFrameBuffer(&drawn);
      }
    }
    // The mask blocks red and blue and the clear colour is grey. A clear that kept the context's
    // state would leave non-zero pixels and a partial mask.
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    if (c.reuse)
      ClearFrameBuffer(fb);
    else
      fb = Target(8, 4);
    GLboolean mask[4] = {};
    GLfloat colour[4] = {-1, -1, -1, -1};
    GLint bound = -1;
    // Afterwards the mask must read all true, the clear colour all zero, and frame buffer 0 must
    // be bound.
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(mask[i]) << "channel " << i;
      EXPECT_EQ(colour[i], 0.0f) << "channel " << i;
    }
    EXPECT_EQ(bound, 0);
    for (float v : Pixels(fb)) ASSERT_EQ(v, 0.0f);
    ExpectNoGLError("clearing");
  }
}

// Frame buffer 0 is the hidden window's: what a target that could not be made must not stand for.
TEST_F(GLTargets, ATargetThatWasNotMadeTakesNoDrawAndReadsBackNothing) {
  // Two ways of having no target: a default record, and a width one past GL_MAX_TEXTURE_SIZE,
  // whose creation fails. Both must leave frameBufferId at 0.
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  struct Case {
    const char* name;
    int width;  // 0: no target at all
  } cases[] = {{"an empty record", 0}, {"one pixel wider than the limit", limit + 1}};
  const FrameBuffer& white = Texture(2, 2, std::vector<float>(16, 1.0f));
  UniformMap uniforms;
  uniforms["videoTexture"] = MakeUniformTexture2D(white.colorTexture.textureId);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window is filled with a known colour first. A draw through the missing target that
    // landed on frame buffer 0 would overwrite it with the white input.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    testing::internal::CaptureStdout();
    FrameBuffer fb = c.width ? CreateFrameBuffer(c.width, 4, false, 0, GL_RGBA32F) : FrameBuffer{};
    const std::string said = testing::internal::GetCapturedStdout();
    // Errors from the failed creation are drained, so the final check sees only what the draw,
    // read-back and destroy raise.
    while (glGetError() != GL_NO_ERROR) {
    }
    ASSERT_EQ(fb.frameBufferId, 0u);
    // rfind at position 0 is a starts-with test: a failed creation must print a line that begins
    // with the framebuffer error text.
    EXPECT_EQ(said.rfind(c.width ? "Framebuffer Error - " : "", 0), 0u) << said;

    RunPass(fb, programs[PROGRAM_OUTPUT_COPY], uniforms, false, 0, 0, false);
    float window[4] = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, window);
    // The 1/255 tolerance allows for the window's 8-bit storage.
    EXPECT_NEAR(window[0], 0.25f, 1.0f / 255) << "the draw went to the hidden window";
    EXPECT_NEAR(window[2], 0.75f, 1.0f / 255) << "the draw went to the hidden window";

    HostImage host(4, 4, 8, 0);
    for (unsigned char& b : host.bytes) b = 0x55;
    ReadBackFrameBuffer(fb, 8, &host.world, 0, 0, GL_COLOR_ATTACHMENT0);
    for (unsigned char b : host.bytes) ASSERT_EQ(b, 0x55) << "the hidden window's pixels reached the host";
    DestroyFrameBuffer(&fb);
    ExpectNoGLError("using a target that was not made");
  }
}

// Creating a GL_RGBA32I texture prints a line naming the integer type. Wrapping the texture in a
// FrameBuffer with name 0 lets DestroyFrameBuffer release it.
TEST_F(GLTargets, IntegerTexturesAreAnnounced) {
  testing::internal::CaptureStdout();
  TextureDesc t = CreateTexture(2, 2, false, 0, GL_RGBA32I);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Image Type is INT\n");
  FrameBuffer holder{0, t};
  DestroyFrameBuffer(&holder);  // a texture without a frame buffer is still released
  EXPECT_FALSE(glIsTexture(t.textureId));
  ExpectNoGLError("integer texture");
}

}  // namespace
