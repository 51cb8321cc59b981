// The Numbers pass on llvmpipe: every column shows the cell of its digit or symbol at the place
// the pen gives it, rolls halfway between digits, blurs only what moves, and 8 and 32 bits agree;
// at other scales, heights and blurs the frame matches one composed from the drawing formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "drawn_columns.h"
#include "pass_image.h"

namespace {

using passimage::Crop;
using passimage::Image;
using passimage::kCell;
using passimage::World;

// The Numbers texture world is the first two cell columns: digits left, symbols right.
// Cells of the symbol half used here.
constexpr int kFullStop = 0, kComma = 1, kDollar = 5, kPercent = 9;

// One expected column: its width in pen units and the texture rectangle it shows.
struct Col {
  double units;
  int x0, y0, width;
};
// A digit column scrolled `rows` texture rows down the digit half (a digit d sits at d x 40).
Col Digit(int rows) { return {2, 0, rows, kCell}; }
Col Symbol(int cell) { return {2, kCell, cell * kCell, kCell}; }
// A separator or decimal point of width w shows the middle w of its symbol cell.
Col Narrow(int cell, double w) {
  return {2 * w, kCell + static_cast<int>(kCell * (1 - w) / 2), cell * kCell, static_cast<int>(kCell * w)};
}

struct Key {
  int frame;
  double value;
};

struct Case {
  const char* name;
  double number;
  std::vector<Key> keys;
  int frame;
  int integerColumns, decimalColumns, integerSymbol, decimalSymbol, customSymbol, placement;
  double separatorWidth, tracking;  // as the controls take them
  std::vector<Col> columns;         // left to right
};

class NumbersPass : public passimage::PassScene {
 protected:
  static constexpr int kX = 60, kY = 50;  // Position; one pen unit is 20 pixels at scale 1

  void Apply(const Case& c) {
    Set(PARAM_NUMBER, c.number);
    for (const Key& k : c.keys) KeyAt(PARAM_NUMBER, k.frame, k.value);
    Set(PARAM_INTEGER_COLUMNS, c.integerColumns);
    Set(PARAM_DECIMAL_COLUMNS, c.decimalColumns);
    Set(PARAM_INTEGER_SYMBOL, c.integerSymbol);
    Set(PARAM_DECIMAL_SYMBOL, c.decimalSymbol);
    Set(PARAM_CUSTOM_SYMBOL, c.customSymbol);
    Set(PARAM_PLACEMENT, c.placement);
    Set(PARAM_SEPARATOR_WIDTH, c.separatorWidth);
    Set(PARAM_TRACKING, c.tracking);
    Set(PARAM_NUMBER_STAGGER, 0);
    SetPoint(PARAM_POSITION, kX, kY);
  }

  // The frame the columns make: each column's left edge one unit left of the pen, the pen moving
  // by the column's width and the tracking; every column centred on the position's row.
  Image Expected(const World& texture, const std::vector<Col>& columns, double tracking, int width, int height) {
    Image frame(width, height);
    double pen = 0;
    for (const Col& col : columns) {
      const int left = kX + static_cast<int>(std::lround(20 * (pen - 1)));
      passimage::PasteOver(frame, Crop(*texture, col.x0, col.y0, col.width, kCell), left, kY - kCell / 2);
      pen += col.units + tracking * 0.1;
    }
    return frame;
  }
};

TEST_F(NumbersPass, EachColumnShowsItsCellWhereThePenPutsIt) {
  const World texture = passimage::CellTexture(10, 10);
  const Case cases[] = {
      {"dollars on the left, comma groups, full stop, half-width separators", 4321.75, {}, 0, 4, 2, SEPARATOR_COMMA,
       SEPARATOR_FULL_STOP, SYMBOL_DOLLARS, PLACEMENT_LEFT, 50, 0,
       {Symbol(kDollar), Digit(4 * kCell), Narrow(kComma, 0.5), Digit(3 * kCell), Digit(2 * kCell), Digit(1 * kCell),
        Narrow(kFullStop, 0.5), Digit(7 * kCell), Digit(5 * kCell)}},
      {"percent on the right, tracking -10: each column starts one unit after the last", 987, {}, 0, 3, 0,
       SEPARATOR_NONE, SEPARATOR_NONE, SYMBOL_PERCENT, PLACEMENT_RIGHT, 100, -10,
       {Digit(9 * kCell), Digit(8 * kCell), Digit(7 * kCell), Symbol(kPercent)}},
      {"tracking 10 leaves half a column between columns; a full-width full-stop separator", 12345, {}, 0, 5, 0,
       SEPARATOR_FULL_STOP, SEPARATOR_NONE, SYMBOL_NONE, PLACEMENT_LEFT, 100, 10,
       {Digit(1 * kCell), Digit(2 * kCell), Narrow(kFullStop, 1), Digit(3 * kCell), Digit(4 * kCell),
        Digit(5 * kCell)}},
      {"40 % separators", 1000000, {}, 0, 7, 0, SEPARATOR_COMMA, SEPARATOR_NONE, SYMBOL_NONE, PLACEMENT_LEFT, 40, 0,
       {Digit(kCell), Narrow(kComma, 0.4), Digit(0), Digit(0), Digit(0), Narrow(kComma, 0.4), Digit(0), Digit(0),
        Digit(0)}},
      // Keyframes 0 -> 10 over ten frames: halfway the units column shows "5" and the tens
      // column sits halfway between "0" and "1".
      {"before the roll", 0, {{0, 0}, {10, 10}}, 0, 2, 0, SEPARATOR_NONE, SEPARATOR_NONE, SYMBOL_NONE, PLACEMENT_LEFT,
       100, 0, {Digit(0), Digit(0)}},
      {"halfway through the roll", 0, {{0, 0}, {10, 10}}, 5, 2, 0, SEPARATOR_NONE, SEPARATOR_NONE, SYMBOL_NONE,
       PLACEMENT_LEFT, 100, 0, {Digit(kCell / 2), Digit(5 * kCell)}},
      {"after the roll", 0, {{0, 0}, {10, 10}}, 10, 2, 0, SEPARATOR_NONE, SEPARATOR_NONE, SYMBOL_NONE,
       PLACEMENT_LEFT, 100, 0, {Digit(kCell), Digit(0)}},
      // 9 to 10 over twenty frames: at 9.95 the column shows the bottom of the "9" and, below it,
      // the top of the "0" that comes round again, as the strip repeats.
      {"rolling from 9 round to 0", 0, {{0, 9}, {20, 10}}, 19, 1, 0, SEPARATOR_NONE, SEPARATOR_NONE, SYMBOL_NONE,
       PLACEMENT_LEFT, 100, 0, {Digit(9 * kCell + kCell * 95 / 100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load("Numbers", 480, 100, texture);
    Apply(c);
    const Image want = Expected(texture, c.columns, c.tracking, 480, 100);
    for (int bpc : {8, 32}) {
      const hostsim::FrameResult r = Render(c.frame, bpc);
      EXPECT_EQ(r.returnMsg, "");
      EXPECT_TRUE(passimage::FrameMatches(r.output, want, passimage::kTol8,
                                          std::string(c.name) + " at " + std::to_string(bpc) + " bits"));
    }
  }
}

TEST_F(NumbersPass, BlurSpreadsAMovingColumnAndLeavesAStillOneSharp) {
  // 100 -> 190 over a second: the hundreds column stays on "1", the tens column moves 0.03 of
  // its strip a frame and the units column 0.3.
  const World texture = passimage::CellTexture(10, 10);
  const Case c{"", 0, {{0, 100}, {30, 190}}, 15, 3, 0, SEPARATOR_NONE, SEPARATOR_NONE, SYMBOL_NONE, PLACEMENT_LEFT,
               100, 0, {Digit(kCell), Digit(kCell * 9 / 2), Digit(5 * kCell)}};
  const int top = kY - kCell / 2;
  const int left[] = {kX - 20, kX + 20, kX + 60};

  struct Blur {
    bool motionBlur;
    int smearedTensAtLeast, smearedUnitsAtLeast;
  } table[] = {{false, 0, 0}, {true, 6, 30}};
  for (const Blur& b : table) {
    SCOPED_TRACE(b.motionBlur ? "motion blur on" : "motion blur off");
    SetUp();
    Load("Numbers", 480, 100, texture, b.motionBlur);
    Apply(c);
    Set(PARAM_MOTION_BLUR_AMOUNT, 500);
    const hostsim::FrameResult r8 = Render(c.frame, 8), r32 = Render(c.frame, 32);
    ASSERT_TRUE(r8.output && r32.output);
    EXPECT_TRUE(passimage::FrameMatches(r8.output, passimage::WholeFrame(r32.output), passimage::kTol8,
                                        b.motionBlur ? "blurred 8 against 32 bits" : "sharp 8 against 32 bits"));
    for (const hostsim::FrameResult* r : {&r8, &r32}) {
      EXPECT_EQ(passimage::SmearedRows(r->output, left[0], top), 0) << "the still column";
      const Image still = Crop(*r->output, left[0], top, kCell, kCell);
      EXPECT_LE(passimage::Compare(still, Crop(*texture, 0, kCell, kCell, kCell)).worst, passimage::kTol8)
          << "the still column shows its digit sharply";
      if (b.motionBlur) {
        EXPECT_GE(passimage::SmearedRows(r->output, left[1], top), b.smearedTensAtLeast);
        EXPECT_GE(passimage::SmearedRows(r->output, left[2], top), b.smearedUnitsAtLeast);
      } else {
        EXPECT_TRUE(passimage::FrameMatches(r->output, Expected(texture, c.columns, 0, 480, 100), passimage::kTol8,
                                            "motion blur off"));
      }
    }
  }
}

// One Numbers column as the column program reads it: its width in pen units, its quad's half
// height in texture heights, and the texture window the formulas give it.
struct Drawn {
  double units, halfHeight;
  double widthF, uStart, uvScaleY, roll;
  const Image* source = nullptr;  // the prepared texture unless blurred for this column
};

// The frame of `columns` over the (vertically repeating) prepared texture: one pen unit is
// Wt x scale / 4 pixels, a quad is Ht x scale x its half height tall, centred on the position's row.
Image DrawnNumbers(const Image& prepared, const std::vector<Drawn>& columns, double scale, double tracking, int x,
                   int y, int width, int height) {
  Image frame(width, height);
  const double unit = prepared.width * scale / 4;
  double pen = 0;
  for (const Drawn& c : columns) {
    const double tall = prepared.height * scale * c.halfHeight;
    passimage::DrawQuad(frame, x + unit * (pen - 1), y - tall / 2, unit * c.units, tall, [&](double s, double t) {
      const double u = s * 0.5 * c.widthF + c.uStart;
      const double v = t * c.uvScaleY - c.uvScaleY * 0.5 + 0.05 + passimage::Fract(c.roll);
      return passimage::Sample(c.source ? *c.source : prepared, u, v, true);
    });
    pen += c.units + tracking;
  }
  return frame;
}

Drawn DigitColumn(double digitHeight, double roll) { return {2, digitHeight, 1, 0, digitHeight, roll}; }
Drawn SymbolColumn(int cell) { return {2, 0.1, 1, 0.5, 0.1, 0.1 * cell}; }
Drawn NarrowColumn(double w, int cell) { return {2 * w, 0.1, w, 0.5 + (1 - w) * 0.25, 0.1, 0.1 * cell}; }

TEST_F(NumbersPass, UniformScaleAndHeightSizeEveryColumnAndItsWindow) {
  // Height widens a digit's window onto its strip (its neighbours show above and below) and its
  // quad alike; symbols and separators keep one cell. Uniform Scale scales everything.
  const World texture = passimage::CellTexture(10, 10);
  const Image prepared = Crop(*texture, 0, 0, 2 * kCell, 10 * kCell);
  struct Scale {
    double uniformScale, height;
  } cases[] = {{150, 100}, {50, 100}, {100, 150}, {100, 50}, {50, 200}};
  for (const Scale& c : cases) {
    const std::string name =
        "scale " + std::to_string(c.uniformScale) + " height " + std::to_string(c.height);
    SCOPED_TRACE(name);
    SetUp();
    Load("Numbers", 480, 100, texture);
    Apply({"", 1234, {}, 0, 4, 0, SEPARATOR_COMMA, SEPARATOR_NONE, SYMBOL_DOLLARS, PLACEMENT_LEFT, 50, 0, {}});
    Set(PARAM_UNIFORM_SCALE, c.uniformScale);
    Set(PARAM_HEIGHT, c.height);
    const double h = c.height * 0.001;
    const std::vector<Drawn> columns = {SymbolColumn(kDollar), DigitColumn(h, 0.1), NarrowColumn(0.5, kComma),
                                        DigitColumn(h, 0.2),     DigitColumn(h, 0.3), DigitColumn(h, 0.4)};
    const Image want = DrawnNumbers(prepared, columns, c.uniformScale / 100, 0, kX, kY, 480, 100);
    const hostsim::FrameResult r = Render(0, 32);
    EXPECT_TRUE(passimage::FrameMatches(r.output, want, passimage::kTolFiltered, name));
  }
}

TEST_F(NumbersPass, MotionBlurSpreadsEachDigitBySamplesOfItsOwnStride) {
  // 100 -> 190 over a second, linear: per frame the units column rolls 0.3 of its strip, the
  // tens 0.03, the hundreds not at all. A column's blur is its roll over the last frame times
  // Amount x 0.4 x (texture width / 1000) x 10; the first pass takes Samples reads either side,
  // spaced blur / Samples texture rows x Uniform Scale, the second floor(sqrt(blur)) (at most
  // Samples) one row apart.
  const World texture = passimage::CellTexture(10, 10);
  const Image prepared = Crop(*texture, 0, 0, 2 * kCell, 10 * kCell);
  struct Blur {
    double amount, samples, uniformScale;
  } cases[] = {{100, 4, 100}, {300, 8, 50}, {40, 2, 100}};
  constexpr int kFrame = 15;
  for (const Blur& b : cases) {
    const std::string name = "amount " + std::to_string(b.amount) + " samples " + std::to_string(b.samples) +
                             " scale " + std::to_string(b.uniformScale);
    SCOPED_TRACE(name);
    SetUp();
    Load("Numbers", 480, 100, texture, true);
    Apply({"", 0, {{0, 100}, {30, 190}}, kFrame, 3, 0, SEPARATOR_NONE, SEPARATOR_NONE, SYMBOL_NONE, PLACEMENT_LEFT,
           100, 0, {}});
    Set(PARAM_MOTION_BLUR_AMOUNT, b.amount);
    Set(PARAM_MOTION_BLUR_SAMPLES, b.samples);
    Set(PARAM_UNIFORM_SCALE, b.uniformScale);
    const double us = b.uniformScale / 100, blurScale = b.amount * 0.4 * (2 * kCell * 0.001);
    const int samples = static_cast<int>(b.samples);
    const double ht = prepared.height;
    std::vector<Image> blurred;
    blurred.reserve(3);
    std::vector<Drawn> columns;
    // Hundreds, tens and units: the value over 100 and 10, and all of it.
    for (double place : {100.0, 10.0, 1.0}) {
      const double a = std::trunc(100 / place), b = std::trunc(190 / place);
      const auto roll = [&](int frame) { return (b - a) * 0.1 * frame / 30.0 + a * 0.1; };
      const double blur = std::fabs(roll(kFrame) - roll(kFrame - 1)) * blurScale * 10;
      Drawn column = DigitColumn(0.1, roll(kFrame));
      if (blur >= 0.01) {
        const Image first = passimage::BoxBlur(prepared, 1.0 / ht * (blur / samples) * us, samples);
        blurred.push_back(passimage::BoxBlur(first, 1.0 / ht, std::min(static_cast<int>(std::sqrt(blur)), samples)));
        column.source = &blurred.back();
      }
      columns.push_back(column);
    }
    const Image want = DrawnNumbers(prepared, columns, us, 0, kX, kY, 480, 100);
    const hostsim::FrameResult r = Render(kFrame, 32);
    EXPECT_TRUE(passimage::FrameMatches(r.output, want, passimage::kTolFiltered, name));
  }
}

}  // namespace
