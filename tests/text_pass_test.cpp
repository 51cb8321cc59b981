// The Text and Glyphs pass on llvmpipe: each column shows its key's character, tracking moves the
// columns, a rolling column shows its window onto the strip at any scale, height and blur, and the
// texture preview shows the atlas; with the Numbers pass, the Input Preprocessed view, the
// size-limit message and the texture height the warnings compare with the layer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawn_columns.h"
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
  void LoadText(int width, int height, const World& texture, bool motionBlur = false) {
    Load("Text", width, height, texture, motionBlur);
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
    bool randomizeEachColumn = false;  // each column then rolls on a strip of its own order
  } cases[] = {
      {"Text", "NUMB", 0, 40},  {"Text", "NUMB", 10, 60},   {"Text", "ZAP ", -10, 20},
      {"Glyphs", "2718", 0, 40}, {"Glyphs", "9045", 10, 60}, {"Glyphs", "3141", -10, 20},
      {"Text", "NUMB", 0, 40, true}, {"Glyphs", "2718", 0, 40, true},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.mode) + " \"" + c.key + "\" tracking " + std::to_string(c.tracking) +
                             (c.randomizeEachColumn ? " randomized each column" : "");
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
    Set(PARAM_RANDOMIZE_POSITIONS, c.randomizeEachColumn);
    Set(PARAM_RANDOMIZE_EACH_COLUMN, c.randomizeEachColumn);
    Set(PARAM_RANDOM_SEED, 4711);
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

TEST_F(TextPass, WithPerspectiveTheHeightLineWarnsExactlyWhenTheCharactersAreTallerThanTheLayer) {
  // The pass reports the texture height its characters need; with perspective on, an output one
  // row lower than that gets the warnings (the frame darkens behind them), an output as high not.
  // Numbers and Text need a tenth of the texture per character, Glyphs the texture over the
  // glyph count, each times Height.
  const World cells = passimage::CellTexture(10, 10), glyphs = passimage::CellTexture(1, 8);
  struct Case {
    const char* mode;
    double height;  // "Height"
  } cases[] = {{"Numbers", 150}, {"Numbers", 70}, {"Text", 150}, {"Text", 80}, {"Glyphs", 130}, {"Glyphs", 150}};
  for (const Case& c : cases) {
    const std::string mode = c.mode;
    const World& texture = mode == "Glyphs" ? glyphs : cells;
    const double th = texture->height, textHeight = c.height * 0.01;
    const int required = static_cast<int>(mode == "Glyphs" ? std::ceil(th / 8 * textHeight) : std::ceil(th * 0.1 * textHeight));
    for (int outputHeight : {required, required - 1}) {
      const std::string name = mode + " Height " + std::to_string(c.height) + ", needs " + std::to_string(required) +
                               " rows, output " + std::to_string(outputHeight);
      SCOPED_TRACE(name);
      SetUp();
      Load(mode, 480, outputHeight, texture);
      Set(PARAM_GLYPHS_TOTAL, 8);
      Set(PARAM_COLUMNS, 1);
      scene.layer->AddMarker(0, u"1");
      Set(PARAM_HEIGHT, c.height);
      Set(PARAM_PERSPECTIVE, 50);
      SetPoint(PARAM_POSITION, 40, outputHeight / 2.0);
      const hostsim::FrameResult r = Render(0, 8);
      ASSERT_TRUE(r.output);
      // Far right of the counter, below the text of the first lines.
      const bool warned = r.output.Pixel(475, outputHeight - 1).alpha > 0.5f;
      EXPECT_EQ(warned, outputHeight < required);
    }
  }
}

// Strip index of an upper-case letter or the space in the upper-case strip (A to Z, space).
int UppercaseIndex(char ch) { return ch == ' ' ? 26 : static_cast<int>(std::string(kUppercase).find(ch)); }

// Up spin: the forward distance from cell a to cell b of an n-cell strip, under one turn.
double UpDelta(int a, int b, int n) {
  const double d = static_cast<double>(b - a) / n;
  return d < 0 ? 1 - std::fabs(d) : d;
}

// One Text column as the text column program reads it from its atlas (or the atlas's blurred copy).
struct TextColumn {
  const passimage::Image* atlas;
  double roll;
};

// Columns of one cell's width (W x scale) and Height cells' height (Height x H / n x scale),
// centred on the position's row, the first centred on x and each next one a column further; a
// column shows Height cells of its strip centred on the cell its roll points at.
Image DrawnText(const std::vector<TextColumn>& columns, int n, double scale, double textHeight, int x, int y,
                int width, int height) {
  Image frame(width, height);
  for (size_t k = 0; k < columns.size(); ++k) {
    const passimage::Image& atlas = *columns[k].atlas;
    const double w = atlas.width * scale, tall = textHeight * atlas.height * scale / n;
    const double aspect = static_cast<double>(atlas.width) / atlas.height;
    passimage::DrawQuad(frame, x - w / 2 + static_cast<double>(k) * w, y - tall / 2, w, tall, [&](double s, double t) {
      const double v = t * aspect * textHeight + (textHeight - 1) * (-0.5 / n) + passimage::Fract(columns[k].roll);
      return passimage::Sample(atlas, s, v, true);
    });
  }
  return frame;
}

// The upper-case strip in order: A to Z, then the space.
Image UppercaseAtlas(const World& texture) {
  std::vector<std::pair<int, int>> cells;
  for (char ch : std::string(kUppercase) + " ") cells.push_back(TextCell(ch));
  return passimage::StripAtlas(texture, cells);
}

TEST_F(TextPass, AColumnShowsItsWindowOntoTheStripWhereverItRollsAtEveryScaleAndHeight) {
  // "AMZ" at 0 s to "CPA" at 1 s, linear, spinning up: the columns roll 2, 3 and 2 cells (Z runs
  // through the space to A), each at start + delta x progress of its strip.
  const World texture = passimage::CellTexture(10, 10);
  const Image atlas = UppercaseAtlas(texture);
  constexpr int n = 27;
  const std::string from = "AMZ", to = "CPA";
  struct Case {
    int frame;
    double uniformScale, height;
  } cases[] = {{0, 100, 100},  {6, 100, 100}, {21, 100, 100}, {30, 100, 100}, {21, 150, 100},
               {6, 50, 100},   {6, 100, 200}, {21, 100, 50},  {15, 150, 150}};
  for (const Case& c : cases) {
    const std::string name = "frame " + std::to_string(c.frame) + " scale " + std::to_string(c.uniformScale) +
                             " height " + std::to_string(c.height);
    SCOPED_TRACE(name);
    SetUp();
    LoadText(480, 100, texture);
    Set(PARAM_COLUMNS, 3);
    Set(PARAM_SPIN_DIRECTION, SPIN_UP);
    Set(PARAM_UNIFORM_SCALE, c.uniformScale);
    Set(PARAM_HEIGHT, c.height);
    scene.layer->AddMarker(0, u"AMZ");
    scene.layer->AddMarker(1, u"CPA");
    std::vector<TextColumn> columns;
    for (size_t j = 0; j < from.size(); ++j) {
      const int a = UppercaseIndex(from[j]), b = UppercaseIndex(to[j]);
      const double roll = c.frame >= 30 ? static_cast<double>(b) / n
                                        : static_cast<double>(a) / n + UpDelta(a, b, n) * c.frame / 30.0;
      columns.push_back({&atlas, roll});
    }
    const Image want = DrawnText(columns, n, c.uniformScale / 100, c.height / 100, kX, kY, 480, 100);
    const hostsim::FrameResult r = Render(c.frame, 32);
    EXPECT_TRUE(passimage::FrameMatches(r.output, want, passimage::kTolFiltered, name));
  }
}

TEST_F(TextPass, MotionBlurSpreadsTheMovingColumnBySamplesOfItsOwnStride) {
  // The second column rolls, linear over a second, from its first key's cell by delta (Up: "AA" to
  // "AZ", 25/27 forward; Down: "AZ" to "AA", 25/27 back) and moves 1/30 of delta a frame; its
  // blur is the size of that times Amount x 0.4 x (texture width / 1000) x 7.5, whichever way it
  // spins. The first pass averages Samples reads either side spaced blur / Samples texture rows
  // (of the texture layer, not the atlas) x Uniform Scale, the second floor(sqrt(blur)) reads
  // one texture row apart. The first column stands still and stays sharp.
  const World texture = passimage::CellTexture(10, 10);
  const Image atlas = UppercaseAtlas(texture);
  constexpr int n = 27;
  const double th = texture->height, tw = texture->width;
  struct Blur {
    double amount, samples, uniformScale;
    SpinDirection spin;
    int frame;
  } cases[] = {{100, 4, 100, SPIN_UP, 15},   {300, 8, 150, SPIN_UP, 15},  {50, 2, 100, SPIN_UP, 15},
               {100, 4, 100, SPIN_DOWN, 15}, {300, 8, 150, SPIN_DOWN, 10}};
  for (const Blur& b : cases) {
    const bool up = b.spin == SPIN_UP;
    const std::string name = std::string(up ? "up" : "down") + " frame " + std::to_string(b.frame) + " amount " +
                             std::to_string(b.amount) + " samples " + std::to_string(b.samples) + " scale " +
                             std::to_string(b.uniformScale);
    SCOPED_TRACE(name);
    SetUp();
    LoadText(480, 100, texture, true);
    Set(PARAM_COLUMNS, 2);
    Set(PARAM_SPIN_DIRECTION, b.spin);
    Set(PARAM_MOTION_BLUR_AMOUNT, b.amount);
    Set(PARAM_MOTION_BLUR_SAMPLES, b.samples);
    Set(PARAM_UNIFORM_SCALE, b.uniformScale);
    scene.layer->AddMarker(0, up ? u"AA" : u"AZ");
    scene.layer->AddMarker(1, up ? u"AZ" : u"AA");
    const double us = b.uniformScale / 100, start = up ? 0.0 : 25.0 / n, delta = up ? 25.0 / n : -25.0 / n;
    const double blur = (1 / 30.0) * std::fabs(delta) * (b.amount * 0.4 * tw * 0.001) * 7.5;
    const int samples = static_cast<int>(b.samples);
    const Image first = passimage::BoxBlur(atlas, 1 / th * (blur / samples) * us, samples);
    const Image blurred = passimage::BoxBlur(first, 1 / th, std::min(static_cast<int>(std::sqrt(blur)), samples));
    const Image want =
        DrawnText({{&atlas, 0}, {&blurred, start + delta * b.frame / 30.0}}, n, us, 1.0, kX, kY, 480, 100);
    const hostsim::FrameResult r = Render(b.frame, 32);
    EXPECT_TRUE(passimage::FrameMatches(r.output, want, passimage::kTolFiltered, name));
  }
}

}  // namespace
