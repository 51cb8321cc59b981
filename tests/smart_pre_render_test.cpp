// Smart pre-render through the stand-in host: what the effect asks for and what it promises.
#include <gtest/gtest.h>

#include <cstring>

#include "host_fixture.h"
#include "render/smart_pre_render.h"

namespace {

using hostsim::FrameRequest;
using hostsim::FrameResult;

// Every test here renders into a 1920 by 1080 frame with the effect already applied, and has a
// texture layer 1000 pixels on a side available for the Source Texture parameters.
class SmartPreRender : public HostFixture {
 protected:
  SmartPreRender() : HostFixture({.width = 1920, .height = 1080, .textureSize = 1000, .applied = true}) {}

  // Each call runs one whole frame through the host and returns what it recorded: the checkouts,
  // the pre-render output and data, and the errors. A default request leaves downsampling and
  // rectangles to the host's defaults.
  FrameResult Render(FrameRequest request = {}) { return host->RenderFrame(*instance, request); }

  // Reads the pre-render data block as one A_long. It gives -1 when the block is missing or has
  // any other size, so a lost or resized block fails the comparisons instead of reading stray
  // bytes.
  static A_long TextureParam(const FrameResult& r) {
    A_long v = -1;
    if (r.preRenderData.size() == sizeof v) std::memcpy(&v, r.preRenderData.data(), sizeof v);
    return v;
  }
};

// Checks all four edges separately, so a failure names the edge, and labels each one with what
// rectangle it is.
void ExpectRect(const PF_LRect& r, A_long l, A_long t, A_long rt, A_long b, const char* what) {
  EXPECT_EQ(r.left, l) << what;
  EXPECT_EQ(r.top, t) << what;
  EXPECT_EQ(r.right, rt) << what;
  EXPECT_EQ(r.bottom, b) << what;
}

// The checkout index shows which layer the effect reads. Glyphs mode reads only the glyph texture,
// Numbers mode reads only Source Texture, and if the chosen one is unset the effect falls back to
// its own input. The same index must reach render through the pre-render data.
TEST_F(SmartPreRender, ChoosesTheTextureByModeOrFallsBackToTheInput) {
  struct Case {
    const char* name;
    int mode;
    bool setTexture, setGlyph;
    A_long wantParam;
  } cases[] = {
      {"text, no texture: the input under id 0", MODE_TEXT, false, true, PARAM_INPUT},
      {"glyphs with a glyph texture", MODE_GLYPHS, true, true, PARAM_SOURCE_TEXTURE_GLYPH},
      {"glyphs ignore Source Texture", MODE_GLYPHS, true, false, PARAM_INPUT},
      {"numbers with a texture", MODE_NUMBERS, true, false, PARAM_SOURCE_TEXTURE},
  };
  // This is a second texture layer, so that the two texture parameters point at different layers
  // and the checkout index tells them apart.
  const hostsim::Layer& glyphTexture = AddTextureLayer("Numbrell_Texture_Glyph");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(PARAM_MODE, c.mode);
    // An id of 0 leaves the parameter with no layer.
    Set(PARAM_SOURCE_TEXTURE, c.setTexture ? texture->id : 0);
    Set(PARAM_SOURCE_TEXTURE_GLYPH, c.setGlyph ? glyphTexture.id : 0);
    const FrameResult r = Render();
    EXPECT_EQ(r.preRenderErr, 0);
    ASSERT_EQ(r.checkouts.size(), 1u);
    EXPECT_EQ(r.checkouts[0].index, c.wantParam);
    EXPECT_EQ(r.checkouts[0].checkoutId, 0);
    EXPECT_EQ(r.checkouts[0].request.preserve_rgb_of_zero_alpha, 1);
    EXPECT_EQ(TextureParam(r), c.wantParam);
    // The effect promises extra pixels and hands the host a function to free its data block.
    EXPECT_EQ(r.preRenderOutput.flags, PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS);
    EXPECT_NE(r.preRenderOutput.delete_pre_render_data_func, nullptr);
    // Only the input fallback is checked against the frame here, since it takes the host's request
    // unchanged. Texture rectangles depend on mode and downsampling and are covered by the next
    // test.
    if (c.wantParam == PARAM_INPUT) ExpectRect(r.checkouts[0].request.rect, 0, 0, 1920, 1080, "the host's own request");
  }
}

// In Numbers mode the request is 200 by 1000, as wide as two cell columns. At a horizontal factor
// of 1/2 the width becomes 200 × 1/2 = 100 while the height stays 1000. In Text mode the request
// is the mask bounds with left and top floored and right and bottom ceiled: 10.5 becomes 10 and
// 220.75 becomes 221. Without masks it is the whole layer.
TEST_F(SmartPreRender, RequestRectangleFollowsBoundsModeAndHorizontalDownsample) {
  struct Case {
    const char* name;
    int mode;
    std::optional<A_FloatRect> masks;
    A_Ratio dsx;
    A_LRect want;
  } cases[] = {
      {"numbers, full resolution: two cell columns", MODE_NUMBERS, {}, {1, 1}, {0, 0, 200, 1000}},
      {"numbers, half resolution: only the width scales", MODE_NUMBERS, {}, {1, 2}, {0, 0, 100, 1000}},
      {"text, fractional bounds round outward", MODE_TEXT, A_FloatRect{10.5, 20.25, 110.5, 220.75}, {1, 1},
       {10, 20, 111, 221}},
      {"text, whole layer", MODE_TEXT, {}, {1, 1}, {0, 0, 1000, 1000}},
  };
  Set(PARAM_SOURCE_TEXTURE, texture->id);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(PARAM_MODE, c.mode);
    // An empty optional means the texture has no masks.
    texture->maskBounds = c.masks;
    FrameRequest request;
    // Both axes get the same ratio, so the case shows that only the width follows it.
    request.downsampleX = request.downsampleY = c.dsx;
    const FrameResult r = Render(request);
    ASSERT_EQ(r.checkouts.size(), 1u);
    ExpectRect(r.checkouts[0].request.rect, c.want.left, c.want.top, c.want.right, c.want.bottom, c.name);
  }
}

// An empty host rectangle is replaced by the frame scaled by the horizontal factor on both axes:
// 1920 × 1/2 = 960 and 1080 × 1/2 = 540, even when the vertical factor is 1/4. A non-empty
// rectangle is joined with the frame, so (-50, -50, 100, 100) becomes (-50, -50, 1920, 1080). An
// inverted rectangle counts as empty.
TEST_F(SmartPreRender, ResultRectanglesCoverTheFrame) {
  struct Case {
    const char* name;
    A_Ratio dsx, dsy;
    PF_LRect host;
    PF_LRect want;
  } cases[] = {
      {"empty, full resolution", {1, 1}, {1, 1}, {0, 0, 0, 0}, {0, 0, 1920, 1080}},
      {"empty, half resolution", {1, 2}, {1, 2}, {0, 0, 0, 0}, {0, 0, 960, 540}},
      {"the horizontal factor serves both sides", {1, 2}, {1, 4}, {0, 0, 0, 0}, {0, 0, 960, 540}},
      {"a host rectangle grows to the frame", {1, 1}, {1, 1}, {-50, -50, 100, 100}, {-50, -50, 1920, 1080}},
      {"inverted counts as empty", {1, 1}, {1, 1}, {10, 10, 5, 20}, {0, 0, 1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameRequest request;
    request.downsampleX = c.dsx;
    request.downsampleY = c.dsy;
    request.resultRect = request.maxResultRect = c.host;
    const FrameResult r = Render(request);
    ExpectRect(r.preRenderOutput.result_rect, c.want.left, c.want.top, c.want.right, c.want.bottom, "result_rect");
    ExpectRect(r.preRenderOutput.max_result_rect, c.want.left, c.want.top, c.want.right, c.want.bottom, "max_result_rect");
  }
}

TEST_F(SmartPreRender, MixesTheCompositionSwitchesIntoTheCacheKeyOnRecentHosts) {
  comp->flags = AEGP_CompFlag_ENABLE_MOTION_BLUR | 0x12340000;
  FrameResult r = Render();
  // These are the four bytes of the flag word, lowest first, so 0x12340000 shows up as 0x34, 0x12
  // in the top two bytes.
  const std::vector<std::uint8_t> want = {0x08, 0x00, 0x34, 0x12};
  EXPECT_EQ(r.guidMixIn, want);

  // A failing composition query would end pre-render: it is not made without the mix-in.
  host->faults().Fail("AEGP_GetCompFlags", 7);
  FrameRequest noMixIn;
  // The host offers no mix-in here, so the zero error shows the failing flag query was never made.
  noMixIn.offerGuidMixIn = false;
  r = Render(noMixIn);
  EXPECT_TRUE(r.guidMixIn.empty());
  EXPECT_EQ(r.preRenderErr, 0);

  hostsim::Host::Options old;
  // A host reporting an older spec version gets no mix-in. A zero error despite the failing
  // effect-layer call shows that call is skipped on such a host.
  old.specVersion = {13, 8};
  MakeHost(old);
  host->faults().Fail("AEGP_GetEffectLayer", 7);
  r = Render();
  EXPECT_TRUE(r.guidMixIn.empty());
  EXPECT_EQ(r.preRenderErr, 0);
}

// The flag query comes first, so its failure leaves nothing checked out, no data and the host's
// empty rectangle.
TEST_F(SmartPreRender, HostErrors) {
  // A failing composition query ends pre-render before anything is set.
  host->faults().Fail("AEGP_GetCompFlags", 7);
  FrameResult r = Render();
  EXPECT_EQ(r.preRenderErr, 7);
  EXPECT_TRUE(r.checkouts.empty());
  EXPECT_TRUE(r.preRenderData.empty());
  ExpectRect(r.preRenderOutput.result_rect, 0, 0, 0, 0, "left as the host gave it");
  host->faults().Clear();

  // Any other error skips the later host calls but still sets the rectangles and the data.
  struct Case {
    const char* call;
    bool checkoutMade;
  } cases[] = {{"checkout_param", false}, {"AEGP_GetNewStreamValue", false}, {"AEGP_GetLayerMaskedBounds", false},
               {"checkout_layer", true}, {"GuidMixInPtr", false}, {"checkin_param", false}};
  Set(PARAM_SOURCE_TEXTURE, texture->id);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    host->faults().Clear();
    host->faults().Fail(c.call, 9);
    // Check-ins are counted before and after each frame, so the difference is this frame's alone.
    const int checkins = host->faults().Calls("checkin_param");
    r = Render();
    EXPECT_EQ(r.preRenderErr, 9);
    // The Mode parameter is checked out before any of these calls and must be checked in exactly
    // once, even when a later call fails.
    EXPECT_EQ(host->faults().Calls("checkin_param") - checkins, 1) << "the Mode is handed back whatever failed before";
    EXPECT_EQ(r.checkouts.size(), 0u) << "the failing checkout is not recorded either";
    // The four-byte data block is still written, and the result rectangle is still set to the
    // frame, even though the failure skipped the host calls after it.
    EXPECT_EQ(r.preRenderData.size(), 4u);
    ExpectRect(r.preRenderOutput.result_rect, 0, 0, 1920, 1080, "result_rect");
  }
}

}  // namespace
