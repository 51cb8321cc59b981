// The Numbers pass on llvmpipe: every column shows the cell of its digit or symbol at the place
// the pen gives it, rolls halfway between digits, blurs only what moves, and 8 and 32 bits agree.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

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

}  // namespace
