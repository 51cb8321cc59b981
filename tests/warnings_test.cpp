// The warnings overlay and smart render, drawn into real host worlds and read back.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "animation/render_state.h"
#include "host_fixture.h"
#include "render/warnings.h"
#include "sdk/aegp_suites.h"
#include "sdk/pf_suites.h"

namespace {

using hostsim::World;

// One line of yellow text as found in a frame: its rows and the right edge of its ink.
struct Band {
  // top is the first row holding yellow ink, bottom is one past the last such row, and right is
  // one past the rightmost yellow column over all of the band's rows.
  int top, bottom, right;
};

// The test is for the overlay's text colour. The 75 % black dimming fails it, and so do the marker
// pixels (red 0.2, blue 0.6), so neither is mistaken for text.
bool Yellow(const PF_PixelFloat& p) { return p.alpha > 0.5f && p.red > 0.4f && p.green > 0.4f && p.blue < 0.1f; }

// Rows are scanned top to bottom, and adjacent rows that both hold yellow merge into one band. For
// example, yellow on rows 10–20 and 25–30 gives {10, 21, …} and {25, 31, …}.
std::vector<Band> TextBands(const World& w) {
  std::vector<Band> bands;
  bool inside = false;
  for (int y = 0; y < w->height; ++y) {
    int right = -1;
    for (int x = 0; x < w->width; ++x)
      if (Yellow(w.Pixel(x, y))) right = x + 1;
    if (right >= 0 && !inside) bands.push_back({y, y + 1, right});
    // Each further yellow row pushes bottom down, and right keeps the widest row seen so far.
    if (right >= 0) bands.back().bottom = y + 1, bands.back().right = std::max(bands.back().right, right);
    inside = right >= 0;
  }
  return bands;
}

// Where the line's ink ends when drawn as the overlay draws it.
int InkRight(const std::string& text, double fontSize) {
  // A 1×1 surface is enough, because text extents do not depend on the surface size. x_bearing +
  // width is the ink's right edge measured from the origin, rounded up.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, fontSize);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return static_cast<int>(std::ceil(e.x_bearing + e.width));
}

// Index k is slot k, and each case's slots list indexes into this table. Line k of the frame is
// checked against the width of kSlotText[slots[k]]. Slot 5's numbers match the fixture's 1080-high
// layer and the 1200 required height used below.
const char* const kSlotText[] = {
    "Numbrell warning/s:",
    "No texture has been supplied. Click \"Create\" inside \"Texture Utilities\" tab.",
    "Texture layer is set to continuous rasterization. Uncheck this for correct behaviour.",
    "No keyframe markers supplied, nothing will be rendered. Press \"Add Text Key\" inside the Animation tab.",
    "No included characters, set at least one under \"Characters\": \"Included Characters\".",
    "Texture height of 1200 is taller than the layer height of 1080",
    "Portions may be cutoff because perspective is on. Increase layer & composition height to resolve.",
    "Warnings can be silenced inside the \"Rendering & Quality\" tab.",
};

class Warnings : public HostFixture {
 protected:
  Warnings() : HostFixture({.width = 2400, .height = 1080, .textureSize = 1000, .applied = true}) {}
  void SetUp() override {
    HostFixture::SetUp();
    // The source texture parameter must name the fixture's texture layer, so that the collapse
    // flag can be read from that layer.
    Set(PARAM_SOURCE_TEXTURE, texture->id);
  }

  // A state as smart render leaves it for the overlay.
  RenderState State(World& output, PF_InData& in, PF_OutData& out, bool withTexture) {
    // warningScale 0.75 is the factor in the expected font size 0.75 × 35 × dsx. Passing no
    // texture world is what makes the overlay use the no-texture slot.
    RenderState s;
    s.inData = &in;
    s.outData = &out;
    s.output = output.get();
    s.texture = withTexture ? textureWorld.get() : nullptr;
    s.pixelFormat = output.format();
    s.downsampleX = 1;
    s.warningScale = 0.75;
    return s;
  }

  // Only its presence matters; its contents are never read.
  World textureWorld{4, 4, PF_PixelFormat_ARGB32};
};

// Numbers and Text modes read the collapse flag from the text texture layer, and Glyphs mode reads
// it from the glyph texture layer. In each pair of cases only the other layer is collapsed, so
// that case must stay unwarned.
TEST_F(Warnings, TheCollapseSwitchIsReadFromTheModesTextureLayer) {
  hostsim::Layer* glyphTexture = &AddTextureLayer("Numbrell_Texture_Glyph", 100, 1000);
  Set(PARAM_SOURCE_TEXTURE_GLYPH, glyphTexture->id);
  struct Case {
    Mode mode;
    bool textCollapsed, glyphCollapsed, warned;
  } cases[] = {
      {MODE_NUMBERS, true, false, true}, {MODE_NUMBERS, false, true, false}, {MODE_TEXT, true, false, true},
      {MODE_TEXT, false, true, false},   {MODE_GLYPHS, false, true, true},   {MODE_GLYPHS, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.textCollapsed ? ", text texture" : ", glyph texture") +
                 " collapsed");
    Set(PARAM_MODE, c.mode);
    // Both layers' flags are set or cleared on every case, so one case's flag cannot carry into
    // the next.
    texture->flags = c.textCollapsed ? texture->flags | AEGP_LayerFlag_COLLAPSE : texture->flags & ~AEGP_LayerFlag_COLLAPSE;
    glyphTexture->flags =
        c.glyphCollapsed ? glyphTexture->flags | AEGP_LayerFlag_COLLAPSE : glyphTexture->flags & ~AEGP_LayerFlag_COLLAPSE;
    World output(2400, 1080, PF_PixelFormat_ARGB32);
    PF_InData in = host->MakeInData(instance, {});
    PF_OutData out = host->MakeOutData();
    RenderState s = State(output, in, out, true);
    ASSERT_EQ(DrawWarnings(&in, s), 0);
    EXPECT_EQ(s.textureCollapsed, c.warned);
  }
}

TEST_F(Warnings, DrawsTheSlotsThatApplyOneUnderAnother) {
  struct Case {
    const char* name;
    bool texture, collapsed, noKeys, noCharacters;
    double perspective, dsx;
    int requiredHeight, outputHeight;
    std::vector<int> slots;
  } cases[] = {
      {"no texture: only 0, 1 and 7 whatever the flags", false, true, true, true, 1, 1, 5000, 1080, {0, 1, 7}},
      {"texture collapsed", true, true, false, false, 0, 1, 0, 1080, {0, 2, 7}},
      {"no keys and no characters", true, false, true, true, 0, 1, 0, 1080, {0, 3, 4, 7}},
      {"characters taller than the layer with perspective", true, false, false, false, 0.5, 1, 1200, 1080, {0, 5, 6, 7}},
      {"the same at half resolution reads full-resolution sizes", true, false, false, false, 0.5, 0.5, 600, 540,
       {0, 5, 6, 7}},
      {"no perspective: no height lines", true, false, false, false, 0, 1, 1200, 1080, {}},
      {"nothing to say", true, false, false, false, 0, 1, 0, 1080, {}},
  };
  // Each case runs at 8 bits and at 32-bit float, the two formats the overlay draws into.
  for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (format == PF_PixelFormat_ARGB32 ? " at 8 bits" : " at 32 bits"));
      if (c.collapsed)
        texture->flags |= AEGP_LayerFlag_COLLAPSE;
      else
        texture->flags &= ~AEGP_LayerFlag_COLLAPSE;
      World output(2400, c.outputHeight, format);
      // Marker pixels go every 7 rows at x = 2000, so (2000, 7) is one of them. They show whether
      // the dimming reached pixels the text does not cover.
      for (int y = 0; y < output->height; y += 7) hostsim::WritePixel(*output, 2000, y, {1, 0.2f, 0.4f, 0.6f});
      PF_InData in = host->MakeInData(instance, {});
      PF_OutData out = host->MakeOutData();
      RenderState s = State(output, in, out, c.texture);
      s.noKeys = c.noKeys;
      s.noCharacters = c.noCharacters;
      s.perspective = c.perspective;
      s.downsampleX = c.dsx;
      s.requiredTextureHeight = c.requiredHeight;
      ASSERT_EQ(DrawWarnings(&in, s), 0);
      EXPECT_EQ(s.textureCollapsed, c.collapsed) << "read from the layer even without a texture world";

      const std::vector<Band> bands = TextBands(output);
      ASSERT_EQ(bands.size(), c.slots.size());
      // At full resolution this is 26.25; at half resolution it is 13.125.
      const double font = 0.75 * 35 * c.dsx;
      for (size_t k = 0; k < bands.size(); ++k) {
        SCOPED_TRACE("line " + std::to_string(k));
        // Line k's baseline lies at 30 x dsx + ceil(30 x k x dsx); its ink sits just above it.
        const int baseline = static_cast<int>(30 * c.dsx + std::ceil(30.0 * static_cast<double>(k) * c.dsx));
        // The ink's bottom may sit up to ceil(8 × dsx) below the baseline, which leaves room for
        // descenders such as g and y, or one row above it.
        EXPECT_LE(bands[k].bottom, baseline + static_cast<int>(std::ceil(8 * c.dsx)));
        EXPECT_GE(bands[k].bottom, baseline - 1);
        // A 2-pixel slack covers antialiased edges.
        EXPECT_NEAR(bands[k].right, InkRight(kSlotText[c.slots[k]], font), 2) << kSlotText[c.slots[k]];
      }
      // far lies below every line of text, and marked is the marker pixel at row 7.
      const PF_PixelFloat far = output.Pixel(1000, output->height - 3), marked = output.Pixel(2000, 7);
      if (c.slots.empty()) {
        EXPECT_EQ(far.alpha, 0) << "the output is untouched";
        EXPECT_NEAR(marked.blue, 0.6f, 1e-6);
      } else {
        // The first line darkens the whole frame with black at 75 %.
        EXPECT_NEAR(far.alpha, 0.75f, 1.f / 255);
        EXPECT_EQ(far.red, 0);
        EXPECT_NEAR(marked.alpha, 1, 1e-6);
        // Black at 0.75 over an opaque pixel keeps a quarter of its colour, so 0.6 becomes 0.15.
        EXPECT_NEAR(marked.blue, 0.6f * 0.25f, 1.f / 255);
      }
      // Any temporary world the overlay made for drawing must be disposed by the time it returns.
      EXPECT_EQ(host->worlds().Live(), 0u);
    }
}

// The source is cairo's premultiplied ARGB32 row. 0x80402010 has alpha 128 and red 0x40 = 64,
// giving 64 × 255 / 128 = 127.5, which becomes 127 at 8 bits and 0.5 as a float. In 0x40FFFFFF the
// channels exceed alpha: 255 × 255 / 64 clamps to 255, while the float becomes 255 / 64 ≈ 3.98.
TEST_F(Warnings, RowCopiesUnpremultiplyAndSkipClearPixels) {
  struct Case {
    std::uint32_t cairo;  // premultiplied 0xAARRGGBB
    PF_Pixel8 want8;
    PF_PixelFloat wantFloat;
  } cases[] = {
      {0x00000000, {0, 9, 9, 9}, {0.25f, 0.5f, 0.5f, 0.5f}},  // alpha 0: target left as it was
      {0xFF204060, {255, 0x20, 0x40, 0x60}, {1, 0x20 / 255.f, 0x40 / 255.f, 0x60 / 255.f}},
      {0x80402010, {128, 127, 63, 31}, {128 / 255.f, 0.5f, 0.25f, 0.125f}},
      {0x40FFFFFF, {64, 255, 255, 255}, {64 / 255.f, 255 / 64.f, 255 / 64.f, 255 / 64.f}},  // invalid input: 8-bit clamps, float does not
  };
  // Pixel i of this one-row source is case i, held as native 32-bit words, which is how cairo lays
  // out ARGB32.
  std::vector<std::uint32_t> row;
  for (const Case& c : cases) row.push_back(c.cairo);
  World w8(static_cast<A_long>(row.size()), 1, PF_PixelFormat_ARGB32), wf(static_cast<A_long>(row.size()), 1, PF_PixelFormat_ARGB128);
  // Pixel 0 is filled in advance so the alpha-0 case can show the target keeping its old value.
  hostsim::WritePixel(*w8, 0, 0, {0, 9 / 255.f, 9 / 255.f, 9 / 255.f});
  hostsim::WritePixel(*wf, 0, 0, {0.25f, 0.5f, 0.5f, 0.5f});
  RowCopyContext c8{w8.get(), reinterpret_cast<unsigned char*>(row.data()), 0};
  RowCopyContext cf{wf.get(), reinterpret_cast<unsigned char*>(row.data()), 0};
  EXPECT_EQ(CopyCairoRow8(&c8, 0, 0, 1), 0);
  EXPECT_EQ(CopyCairoRowFloat(&cf, 0, 0, 1), 0);
  for (size_t i = 0; i < row.size(); ++i) {
    SCOPED_TRACE(i);
    const PF_Pixel8& p = static_cast<const PF_Pixel8*>(w8->data)[i];
    EXPECT_EQ(p.alpha, cases[i].want8.alpha);
    EXPECT_EQ(p.red, cases[i].want8.red);
    EXPECT_EQ(p.green, cases[i].want8.green);
    EXPECT_EQ(p.blue, cases[i].want8.blue);
    const PF_PixelFloat q = wf.Pixel(static_cast<int>(i), 0);
    EXPECT_FLOAT_EQ(q.alpha, cases[i].wantFloat.alpha);
    EXPECT_FLOAT_EQ(q.red, cases[i].wantFloat.red);
    EXPECT_FLOAT_EQ(q.blue, cases[i].wantFloat.blue);
  }
}

// With the texture layer collapsed, three lines are due (slots 0, 2 and 7). Each line makes its
// own world, so a failure on the second transfer_rect leaves two PF_NewWorld calls. The failing
// call is counted too, which is why a first-call PF_NewWorld failure still counts one world.
TEST_F(Warnings, HostFailuresStopTheLinesAndLeakNothing) {
  struct Case {
    const char* call;
    int after;
    A_Err want;
    int worldsMade;
  } cases[] = {
      {"PF_NewWorld", 0, 7, 1},        // first line fails: nothing more is drawn
      {"transfer_rect", 1, 7, 2},      // second line fails after its world was made
      {"PF_DisposeWorld", 0, 7, 1},    // disposal errors count
      {"checkout_param", 0, 7, 0},     // the Mode read fails: no line
      {"AEGP_GetLayerFlags", 0, 7, 0}, // the collapse query fails: no line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    host->faults().Clear();
    host->faults().Fail(c.call, c.want, c.after, 1);
    texture->flags |= AEGP_LayerFlag_COLLAPSE;
    World output(64, 120, PF_PixelFormat_ARGB32);
    PF_InData in = host->MakeInData(instance, {});
    PF_OutData out = host->MakeOutData();
    RenderState s = State(output, in, out, true);
    // The call counts add up across cases, so only the difference for this case is compared.
    const int before = host->faults().Calls("PF_NewWorld");
    EXPECT_EQ(DrawWarnings(&in, s), c.want);
    EXPECT_EQ(host->faults().Calls("PF_NewWorld") - before, c.worldsMade);
    EXPECT_EQ(host->worlds().Live(), 0u) << "a temporary world left behind";
  }
}

// The inner try checks the thrown value and rethrows it, so that EXPECT_THROW still sees an A_Err.
TEST_F(Warnings, MissingSuitesThrowAndReleaseTheLine) {
  World output(64, 64, PF_PixelFormat_ARGB32);
  PF_InData in = host->MakeInData(instance, {});
  PF_OutData out = host->MakeOutData();
  RenderState s = State(output, in, out, false);

  host->suites().WithdrawAll(kAEGPIterateSuite);
  EXPECT_THROW(
      try { DrawWarnings(&in, s); } catch (A_Err e) {
        EXPECT_EQ(e, PF_Err_BAD_CALLBACK_PARAM);
        throw;
      },
      A_Err);
  EXPECT_EQ(host->worlds().Live(), 0u);
  // Every suite acquired before the throw has been released.
  EXPECT_EQ(host->suites().TotalOutstanding(), 0);

  // The iterate suite is still withdrawn here. The missing world suite is nonetheless the error
  // that gets reported, together with a message and the flag that tells the host to display it.
  host->suites().WithdrawAll(kPFWorldSuite);
  EXPECT_THROW(
      try { DrawWarnings(&in, s); } catch (A_Err e) {
        EXPECT_EQ(e, A_Err_MISSING_SUITE);
        throw;
      },
      A_Err);
  EXPECT_STREQ(out.return_msg, "Not able to acquire AEFX Suite.");
  EXPECT_EQ(host->faults().Calls("sprintf"), 1) << "written with the host's formatting utility";
  EXPECT_TRUE(out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
}

// Without a texture the overlay has lines to draw, so the clear pixel shows that the unsupported
// 16-bit format stops the copy and the call still reports no error.
TEST_F(Warnings, AnotherPixelFormatIsReportedAndDrawsNothing) {
  World output(64, 64, PF_PixelFormat_ARGB64);
  PF_InData in = host->MakeInData(instance, {});
  PF_OutData out = host->MakeOutData();
  RenderState s = State(output, in, out, false);
  testing::internal::CaptureStdout();
  EXPECT_EQ(DrawWarnings(&in, s), 0);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Error: Cairo Copy passed bad PF_PixelFormat\n"), std::string::npos);
  EXPECT_EQ(output.Pixel(10, 10).alpha, 0);
}

}  // namespace
