// The Text and Glyphs pass on llvmpipe: each column shows its key's character, tracking moves the
// columns, and the texture preview shows the atlas; with the Numbers pass, the Input Preprocessed
// view and the size-limit message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_image.h"

namespace {

using passimage::Crop;
using passimage::Image;
using passimage::kCell;
using passimage::World;

constexpr char kUppercase[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The cell of an upper-case letter (or the space) in the 10 x 10 text texture, in pixels.
std::pair<int, int> TextCell(char ch) {
  if (ch == ' ') return {1 * kCell, 3 * kCell};
  const int i = static_cast<int>(std::string(kUppercase).find(ch));
  return {(2 + i / 10) * kCell, (i % 10) * kCell};
}

class TextPass : public passimage::PassScene {
 protected:
  static constexpr int kX = 100, kY = 50;

  // Text mode with the upper-case set only: a strip of 27 cells, A to Z and the space.
  void LoadText(int width, int height, const World& texture) {
    Load("Text", width, height, texture);
    Set(PARAM_INCLUDE_NUMBERS, 0);
    Set(PARAM_INCLUDE_SYMBOLS, 0);
    Set(PARAM_INCLUDE_LOWERCASE, 0);
    Set(PARAM_INCLUDE_UPPERCASE, 1);
    Set(PARAM_EASING, EASING_NONE);
    Set(PARAM_STAGGER, 0);
    SetPoint(PARAM_POSITION, kX, kY);
  }
};

TEST_F(TextPass, EachColumnShowsItsKeysCharacterAndTrackingSpacesThem) {
  const World text = passimage::CellTexture(10, 10), glyphs = passimage::CellTexture(1, 10);
  struct Case {
    const char* mode;
    const char* key;
    double tracking;  // as the control takes it: one column is 20 at scale 1
    int spacing;      // pixels between neighbouring columns' left edges
  } cases[] = {
      {"Text", "NUMB", 0, 40},  {"Text", "NUMB", 10, 60},   {"Text", "ZAP ", -10, 20},
      {"Glyphs", "2718", 0, 40}, {"Glyphs", "9045", 10, 60}, {"Glyphs", "3141", -10, 20},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.mode) + " \"" + c.key + "\" tracking " + std::to_string(c.tracking);
    SCOPED_TRACE(name);
    SetUp();
    const bool isGlyphs = std::string(c.mode) == "Glyphs";
    const World& texture = isGlyphs ? glyphs : text;
    if (isGlyphs) {
      Load("Glyphs", 480, 100, texture);
      Set(PARAM_GLYPHS_TOTAL, 10);
      Set(PARAM_EASING, EASING_NONE);
      SetPoint(PARAM_POSITION, kX, kY);
    } else {
      LoadText(480, 100, texture);
    }
    const int columns = static_cast<int>(std::string(c.key).size());
    Set(PARAM_COLUMNS, columns);
    Set(PARAM_TRACKING, c.tracking);
    std::u16string key(c.key, c.key + columns);
    scene.layer->AddMarker(0, key);

    // Each column one cell at scale 1, centred on the position, later columns over earlier ones.
    Image want(480, 100);
    for (int k = 0; k < columns; ++k) {
      const char ch = c.key[k];
      const std::pair<int, int> cell = isGlyphs ? std::pair<int, int>{0, (ch - '0') * kCell} : TextCell(ch);
      passimage::PasteOver(want, Crop(*texture, cell.first, cell.second, kCell, kCell), kX - kCell / 2 + k * c.spacing,
                           kY - kCell / 2);
    }
    for (int bpc : {8, 32}) {
      const hostsim::FrameResult r = Render(0, bpc);
      EXPECT_EQ(r.returnMsg, "");
      EXPECT_TRUE(passimage::FrameMatches(r.output, want, passimage::kTol8, name + " at " + std::to_string(bpc) + " bits"));
    }
  }
}

TEST_F(TextPass, BlurSpreadsTheMovingColumnAndLeavesTheStillOneSharp) {
  // "AB" to "AZ" over a second: the first column keeps its "A", the second runs down the strip.
  const World texture = passimage::CellTexture(10, 10);
  for (bool motionBlur : {false, true}) {
    SCOPED_TRACE(motionBlur ? "motion blur on" : "motion blur off");
    SetUp();
    Load("Text", 480, 100, texture, motionBlur);
    Set(PARAM_INCLUDE_NUMBERS, 0);
    Set(PARAM_INCLUDE_SYMBOLS, 0);
    Set(PARAM_INCLUDE_LOWERCASE, 0);
    Set(PARAM_EASING, EASING_NONE);
    Set(PARAM_STAGGER, 0);
    Set(PARAM_COLUMNS, 2);
    Set(PARAM_MOTION_BLUR_AMOUNT, 500);
    SetPoint(PARAM_POSITION, kX, kY);
    scene.layer->AddMarker(0, u"AB");
    scene.layer->AddMarker(1, u"AZ");
    const int top = kY - kCell / 2;
    for (int bpc : {8, 32}) {
      const hostsim::FrameResult r = Render(15, bpc);
      ASSERT_TRUE(r.output);
      const std::pair<int, int> a = TextCell('A');
      EXPECT_LE(passimage::Compare(Crop(*r.output, kX - kCell / 2, top, kCell, kCell),
                                   Crop(*texture, a.first, a.second, kCell, kCell))
                    .worst,
                passimage::kTol8)
          << "the still column shows its character sharply";
      EXPECT_EQ(passimage::SmearedRows(r.output, kX - kCell / 2, top), 0);
      if (motionBlur) {
        EXPECT_GE(passimage::SmearedRows(r.output, kX + kCell / 2, top), 30) << "the moving column is smeared";
      } else {
        EXPECT_EQ(passimage::SmearedRows(r.output, kX + kCell / 2, top), 0);
      }
    }
  }
}

TEST_F(TextPass, PreviewShowsTheAtlasAtItsPixelSizeCentredAndScrolledByTheOffset) {
  const World texture = passimage::CellTexture(10, 10);
  struct Case {
    double offset;   // "Preview Offset Vertical"
    int shiftedUp;   // pixels: offset x 0.01 x half the output height
  } cases[] = {{0, 0}, {100, 240}, {50, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    SetUp();
    LoadText(480, 480, texture);
    Set(PARAM_PREVIEW_TEXTURE, 1);
    Set(PARAM_PREVIEW_OFFSET, c.offset);
    scene.layer->AddMarker(0, u"A");
    // The atlas of column 0: one band per cell of the strip, A to Z, then the space.
    Image want(480, 480);
    const std::string strip = std::string(kUppercase) + " ";
    for (size_t i = 0; i < strip.size(); ++i) {
      const std::pair<int, int> cell = TextCell(strip[i]);
      passimage::PasteOver(want, Crop(*texture, cell.first, cell.second, kCell, kCell), 240 - kCell / 2,
                           static_cast<int>(i) * kCell - c.shiftedUp);
    }
    const hostsim::FrameResult r = Render(0, 32);
    EXPECT_TRUE(passimage::FrameMatches(r.output, want, passimage::kTol8, "preview offset " + std::to_string(c.offset)));
  }
}

TEST_F(TextPass, InputPreprocessedShowsThePreparedTextureWithItsChannelsUnreordered) {
  const World texture = passimage::CellTexture(10, 10);
  struct Case {
    const char* mode;
    int width;  // of the texture world: two cell columns in Numbers mode, the whole layer in Text
  } cases[] = {{"Numbers", 2 * kCell}, {"Text", 10 * kCell}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetUp();
    // The output is larger than the texture world both ways; beyond it the frame stays clear.
    Load(c.mode, 480, 480, texture);
    scene.layer->AddMarker(0, u"AAA");
    Set(PARAM_DEBUG_VIEW, 1);
    Set(PARAM_BACKGROUND_OPACITY, 50);
    Param(PARAM_BACKGROUND_COLOR).value = hostsim::StreamValue{{1, 1, 0, 0}};
    // Prepared: premultiplied RGBA over half-opaque red. The host reads R, G, B, A as A, R, G, B
    // and un-premultiplies, so its premultiplied pixel holds (G, B, A, R) of the prepared one.
    Image want(480, 480);
    for (int y = 0; y < 10 * kCell; ++y)
      for (int x = 0; x < c.width; ++x) {
        passimage::Rgba p = passimage::Premultiplied(texture.Pixel(x, y));
        const float w = 1 - p.a;
        p = {std::min(1.f, p.r + w * 0.5f), p.g, p.b, p.a + w * 0.5f};
        want.at(x, y) = {p.g, p.b, p.a, p.r};
      }
    const hostsim::FrameResult r = Render(0, 32);
    // llvmpipe filters with about 1e-4 of error even at texel centres.
    EXPECT_TRUE(passimage::FrameMatches(r.output, want, 2e-4f, std::string("input preprocessed ") + c.mode));
  }
}

TEST_F(TextPass, ATextureBeyondTheGLLimitGivesTheMessageAndAClearFrame) {
  constexpr int kLimit = 16384;  // GL_MAX_TEXTURE_SIZE of llvmpipe
  struct Case {
    const char* name;
    const char* mode;
    int textureWidth, textureHeight, outputWidth;
    const char* message;
  } cases[] = {
      {"Numbers: exactly the limit passes", "Numbers", 10, kLimit, 64, ""},
      {"Numbers: one row more", "Numbers", 10, kLimit + 1, 64,
       "Numbrell error creating texture of size 2x16385. Limit is 16384"},
      {"Numbers: an output one pixel wider than the limit", "Numbers", 400, 400, kLimit + 1,
       "Numbrell error creating texture of size 16385x4. Limit is 16384"},
      // 101 characters of 163 rows each make an atlas 16463 rows tall.
      {"Text: the atlas of all four sets", "Text", 10, 1630, 64,
       "Numbrell error creating texture of size 1x16463. Limit is 16384"},
      // The texture itself must fit before it is uploaded, whatever the atlas would be.
      {"Text: a texture wider than the limit", "Text", kLimit + 1, 10, 64,
       "Numbrell error creating texture of size 16385x10. Limit is 16384"},
      {"Glyphs: the atlas is the texture", "Glyphs", 10, kLimit + 1, 64,
       "Numbrell error creating texture of size 10x16385. Limit is 16384"},
      // Output-sized targets past the limit cannot be made; drawing on regardless showed the
      // hidden window's pixels in the frame.
      {"Text: an output one pixel wider than the limit", "Text", 400, 400, kLimit + 1,
       "Numbrell error creating texture of size 16385x4. Limit is 16384"},
      {"Glyphs: an output one pixel wider than the limit", "Glyphs", 400, 400, kLimit + 1,
       "Numbrell error creating texture of size 16385x4. Limit is 16384"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Transparent apart from one opaque row, so a drawn counter would show.
    World texture(c.textureWidth, c.textureHeight, PF_PixelFormat_ARGB32);
    for (int x = 0; x < c.textureWidth; ++x) hostsim::WritePixel(*texture, x, 0, {1, 1, 1, 1});
    Load(c.mode, c.outputWidth, 4, texture);
    for (int i : {PARAM_INCLUDE_NUMBERS, PARAM_INCLUDE_SYMBOLS, PARAM_INCLUDE_UPPERCASE, PARAM_INCLUDE_LOWERCASE}) Set(i, 1);
    Set(PARAM_BACKGROUND_OPACITY, 100);  // the prepared texture is opaque everywhere
    SetPoint(PARAM_POSITION, 2, 2);
    scene.layer->AddMarker(0, u"0");
    testing::internal::CaptureStdout();
    const hostsim::FrameResult r = Render(0, 8);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.find("Error"), std::string::npos) << "no target was made beyond the limit:\n" << said;
    EXPECT_EQ(r.returnMsg, c.message);
    ASSERT_TRUE(r.output);
    bool clear = true;
    for (int y = 0; y < r.output->height; ++y)
      for (int x = 0; x < std::min(64, static_cast<int>(r.output->width)); ++x) clear = clear && r.output.Pixel(x, y).alpha == 0;
    EXPECT_EQ(clear, *c.message != '\0') << "a counter is drawn exactly when the texture fits";
  }
}

}  // namespace
