// Smart render through the stand-in host: checkouts, the cleared output, the warnings and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "host_fixture.h"
#include "scoped_env.h"

namespace {

using hostsim::FrameRequest;
using hostsim::FrameResult;

// Render tests use a smaller 480 by 270 frame, which keeps the per-pixel checks quick.
class SmartRender : public HostFixture {
 protected:
  SmartRender() : HostFixture({.width = 480, .height = 270, .textureSize = 1000, .applied = true}) {}

  // A frame counts as cleared when every pixel has zero alpha. Colour channels are not looked at.
  static bool Clear(const hostsim::World& w) {
    for (int y = 0; y < w->height; ++y)
      for (int x = 0; x < w->width; ++x)
        if (w.Pixel(x, y).alpha != 0) return false;
    return true;
  }
};

// Without pre-render data, render returns 0 before checking out any layer or the output.
TEST_F(SmartRender, WithoutPreRenderDataReturnsZeroAndTouchesNothing) {
  FrameRequest request;
  request.dropPreRenderData = true;
  const FrameResult r = host->RenderFrame(*instance, request);
  EXPECT_EQ(r.renderErr, 0);
  EXPECT_EQ(r.pixelCheckouts, 0);
  EXPECT_FALSE(r.output) << "the output was not even checked out";
}

// Without a texture the input is checked out and back at once. The output is left cleared when
// warnings are silenced. Otherwise it holds a darkened frame with 0.75 alpha at (400, 200), within
// one 8-bit step, at both 8 and 32 bits per channel.
TEST_F(SmartRender, WithoutTextureHandsTheInputBackAndWarnsUnlessSilenced) {
  Set(PARAM_MODE, MODE_TEXT);
  for (bool silence : {false, true}) {
    SCOPED_TRACE(silence ? "silenced" : "warnings on");
    Set(PARAM_SILENCE_WARNINGS, silence);
    for (int bpc : {8, 32}) {
      FrameRequest request;
      request.bpc = bpc;
      const FrameResult r = host->RenderFrame(*instance, request);
      EXPECT_EQ(r.renderErr, 0);
      EXPECT_EQ(r.pixelCheckouts, 1);
      EXPECT_EQ(r.pixelCheckins, 1) << "the input is checked in at once";
      ASSERT_TRUE(r.output);
      EXPECT_EQ(r.output->width, 480);
      EXPECT_EQ(Clear(r.output), silence);
      if (!silence) {
        EXPECT_NEAR(r.output.Pixel(400, 200).alpha, 0.75f, 1.f / 255) << "the darkened frame";
      }
    }
  }
  // Every world made for these frames must have been released.
  EXPECT_EQ(host->worlds().Live(), 0u);
}

TEST_F(SmartRender, APassThatCannotRunLeavesTheFrameClearedAndNoErrorReachesTheHost) {
  // Without a display global set-up makes no context, so no render thread gets GL state.
  {
    // The environment variable is restored when the scope ends. The repeated set-up's console
    // output is captured and thrown away.
    ScopedEnv noDisplay("DISPLAY", nullptr);
    testing::internal::CaptureStdout();
    SetUp();
    testing::internal::GetCapturedStdout();
  }
  Set(PARAM_MODE, MODE_NUMBERS);
  Set(PARAM_SOURCE_TEXTURE, texture->id);
  // On a host thread of its own: a thread that rendered before keeps its GL state.
  FrameResult r;
  // One host thread renders the single frame, and the callback moves its result out.
  host->RenderFrames(*instance, {FrameRequest{}}, 1, [&](size_t, FrameResult& result) { r = std::move(result); });
  EXPECT_EQ(r.renderErr, 0);
  ASSERT_TRUE(r.output);
  EXPECT_TRUE(Clear(r.output));
  EXPECT_EQ(r.pixelCheckouts, 1);
  // One pixel checkout and no check-in: the texture stays with the host while the pass that could
  // not run leaves the output cleared.
  EXPECT_EQ(r.pixelCheckins, 0) << "the texture is not checked in by the effect";
}

TEST_F(SmartRender, AThreadThatCannotGetGLWhereGLExistsFailsItsFrames) {
  // Global set-up found GL; this host thread cannot open a connection of its own.
  Set(PARAM_MODE, MODE_NUMBERS);
  Set(PARAM_SOURCE_TEXTURE, texture->id);
  // The variable is removed only after global set-up found GL, so only the render thread's own
  // connection fails.
  ScopedEnv noDisplay("DISPLAY", nullptr);
  std::vector<FrameResult> results;
  testing::internal::CaptureStdout();
  host->RenderFrames(*instance, std::vector<FrameRequest>(2), 1,
                     [&](size_t, FrameResult& result) { results.push_back(std::move(result)); });
  // Two frames on one thread print the failure once, so the thread does not try again for its
  // second frame.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Window Creation Failed\n") << "one try only";
  ASSERT_EQ(results.size(), 2u);
  for (const FrameResult& r : results) {
    // Both frames report out-of-memory with a cleared output rather than a clean frame.
    EXPECT_EQ(r.renderErr, PF_Err_OUT_OF_MEMORY) << "an undrawn frame must not pass for drawn";
    ASSERT_TRUE(r.output);
    EXPECT_TRUE(Clear(r.output));
  }
}

TEST_F(SmartRender, AFailedUnpremultiplyIsTheFramesErrorAndLeavesItCleared) {
  // Half-opaque yellow behind the counter's characters: the host's frames hold straight colour, so
  // the right frame shows it at full strength wherever it shows; left premultiplied, its colour
  // would be scaled by its alpha.
  Set(PARAM_MODE, MODE_NUMBERS);
  Set(PARAM_SOURCE_TEXTURE, texture->id);
  Set(PARAM_BACKGROUND_OPACITY, 50);
  // The background colour (1, 1, 1) with alpha 0.2 is drawn at 50 opacity. Its straight colour (1,
  // 1, 0.2) is what every clearly visible pixel must show.
  instance->streams[PARAM_BACKGROUND_COLOR].value = hostsim::StreamValue{{1, 1, 1, 0.2}};
  for (int bpc : {8, 32}) {
    SCOPED_TRACE(bpc);
    FrameRequest request;
    request.bpc = bpc;
    const FrameResult right = host->RenderFrame(*instance, request);
    ASSERT_EQ(right.renderErr, PF_Err_NONE);
    ASSERT_TRUE(right.output);
    int shown = 0, straight = 0;
    for (int y = 0; y < right.output->height; ++y)
      for (int x = 0; x < right.output->width; ++x) {
        const PF_PixelFloat p = right.output.Pixel(x, y);
        // Only pixels at alpha 0.25 or more are counted. Each must match the straight colour
        // within 0.02 on every channel.
        if (p.alpha < 0.25) continue;  // 8-bit colour at a low alpha is too coarse to tell
        ++shown;
        straight += std::abs(p.red - 1) < 0.02 && std::abs(p.green - 1) < 0.02 && std::abs(p.blue - 0.2) < 0.02;
      }
    EXPECT_GT(shown, 1000) << "the background shows behind the columns";
    EXPECT_EQ(straight, shown) << "in straight colour";

    // The first use of premultiply fails with a recognisable code, which must come back as the
    // frame's error with the output cleared.
    host->faults().Fail("premultiply", 0x5EED, 0, 1);
    const FrameResult r = host->RenderFrame(*instance, request);
    host->faults().Clear();
    EXPECT_EQ(r.renderErr, 0x5EED);
    ASSERT_TRUE(r.output);
    EXPECT_TRUE(Clear(r.output)) << "cleared, not left premultiplied";
  }
}

TEST_F(SmartRender, TextModeWithoutCharactersShowsOnlyTheWarnings) {
  Set(PARAM_MODE, MODE_TEXT);
  Set(PARAM_SOURCE_TEXTURE, texture->id);
  // Every include-set checkbox in the range is turned off. The type check skips any parameter in
  // that index range that is not a checkbox.
  for (int i = PARAM_INCLUDE_NUMBERS; i <= PARAM_INCLUDE_SYMBOLS; ++i)
    if (instance->streams[static_cast<size_t>(i)].def.param_type == PF_Param_CHECKBOX) Set(i, 0);
  layer->AddMarker(0, u"AB");
  const FrameResult r = host->RenderFrame(*instance, {});
  EXPECT_EQ(r.renderErr, 0);
  ASSERT_TRUE(r.output);
  // A pixel near the bottom-right corner carries the darkening alpha of 0.75, so only the warnings
  // are drawn, with no error.
  EXPECT_NEAR(r.output.Pixel(470, 260).alpha, 0.75f, 1.f / 255);
}

// A failure before the output checkout leaves no output. The pixel-format failure comes after it,
// so the output exists but must stay cleared with no warnings drawn.
TEST_F(SmartRender, HostErrorsSkipThePassAndTheWarnings) {
  struct Case {
    const char* call;
    bool outputObtained;
  } cases[] = {{"checkout_layer_pixels", false}, {"checkin_layer_pixels", false}, {"checkout_output", false},
               {"PF_GetPixelFormat", true}};
  Set(PARAM_MODE, MODE_TEXT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    host->faults().Clear();
    host->faults().Fail(c.call, 7);
    const FrameResult r = host->RenderFrame(*instance, {});
    EXPECT_EQ(r.renderErr, 7);
    EXPECT_EQ(static_cast<bool>(r.output), c.outputObtained);
    if (r.output) {
      EXPECT_TRUE(Clear(r.output)) << "cleared, and no warnings drawn";
    }
  }
}

// The output's pixels, row padding left out.
std::vector<std::uint8_t> Pixels(const hostsim::World& w) {
  std::vector<std::uint8_t> bytes;
  // This is the length of one row's pixels, without padding.
  const std::size_t row = static_cast<std::size_t>(w->width) * hostsim::BytesPerPixel(w.format());
  for (A_long y = 0; y < w->height; ++y) {
    const auto* p = static_cast<const std::uint8_t*>(w->data) + static_cast<std::size_t>(y) * w->rowbytes;
    bytes.insert(bytes.end(), p, p + row);
  }
  return bytes;
}

TEST_F(SmartRender, AFailedFillStillLeavesNothingOfTheHostsBufferOutsideTheCounter) {
  // The host's buffer starts with stale contents; the pass reads back only around the counter,
  // which covers a part of the frame.
  Set(PARAM_MODE, MODE_NUMBERS);
  Set(PARAM_SOURCE_TEXTURE, texture->id);
  Set(PARAM_BACKGROUND_OPACITY, 100);  // the empty texture's columns show as opaque
  // The counter is placed off centre, so much of the frame lies outside the area read back around
  // it.
  instance->streams[PARAM_POSITION].value = hostsim::StreamValue{{100, 135, 0, 0}};
  for (int bpc : {8, 32}) {
    SCOPED_TRACE(bpc);
    FrameRequest request;
    request.bpc = bpc;
    host->faults().Clear();
    const FrameResult clean = host->RenderFrame(*instance, request);
    ASSERT_EQ(clean.renderErr, 0);
    ASSERT_FALSE(Clear(clean.output)) << "the counter shows";
    host->faults().Fail("fill", 7);
    // The fill calls are counted so the test can prove a fill was actually tried and failed.
    const int fills = host->faults().Calls("fill");
    const FrameResult r = host->RenderFrame(*instance, request);
    ASSERT_GT(host->faults().Calls("fill"), fills);
    // The frame still succeeds, and its bytes must equal those of the frame rendered without the
    // fault. Nothing stale from the host's buffer may survive.
    EXPECT_EQ(r.renderErr, 0) << "the fill's error is not the frame's";
    ASSERT_TRUE(r.output);
    EXPECT_TRUE(Pixels(r.output) == Pixels(clean.output)) << "the frame differs from one whose fill succeeded";
  }
}

TEST_F(SmartRender, AFrameWhoseTargetsCannotBeMadeIsAnErrorAndStaysCleared) {
  // A Text texture one pixel wide: its character atlas, a tenth of its width, has no pixel.
  const hostsim::Layer& tinyTexture = AddTextureLayer("Tiny", 1, 1);
  Set(PARAM_MODE, MODE_TEXT);
  Set(PARAM_SOURCE_TEXTURE, tinyTexture.id);
  layer->AddMarker(0, u"AB");
  for (int bpc : {8, 32}) {
    SCOPED_TRACE(bpc);
    FrameRequest request;
    request.bpc = bpc;
    testing::internal::CaptureStdout();
    const FrameResult r = host->RenderFrame(*instance, request);
    const std::string out = testing::internal::GetCapturedStdout();
    // Checking rfind from position 0 means the captured output starts with this prefix.
    EXPECT_EQ(out.rfind("Framebuffer Error - GL_FRAMEBUFFER_", 0), 0u) << out;
    EXPECT_EQ(r.renderErr, PF_Err_OUT_OF_MEMORY);
    ASSERT_TRUE(r.output);
    EXPECT_TRUE(Clear(r.output)) << "cleared, and no warnings drawn over it";
  }
  // The failed targets release every world they made.
  EXPECT_EQ(host->worlds().Live(), 0u);
}

TEST_F(SmartRender, RendersFromSeveralHostThreadsAlike) {
  Set(PARAM_MODE, MODE_TEXT);
  const FrameResult single = host->RenderFrame(*instance, {});
  ASSERT_TRUE(single.output);
  std::vector<FrameRequest> requests(12);
  // Each request is a different frame number. Every result must still equal the single render byte
  // for byte over rowbytes × height.
  for (size_t i = 0; i < requests.size(); ++i) requests[i].frame = static_cast<double>(i);
  // The callback runs on several host threads, so the counters are updated under the lock.
  std::mutex mutex;
  int same = 0, done = 0;
  host->RenderFrames(*instance, requests, 4, [&](size_t, FrameResult& r) {
    const bool equal = r.renderErr == 0 && r.output && r.output->height == single.output->height &&
                       std::memcmp(r.output->data, single.output->data,
                                   static_cast<size_t>(r.output->rowbytes) * static_cast<size_t>(r.output->height)) == 0;
    std::lock_guard<std::mutex> lock(mutex);
    same += equal;
    ++done;
  });
  EXPECT_EQ(done, 12);
  EXPECT_EQ(same, 12);
}

}  // namespace
