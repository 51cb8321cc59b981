// Numbers mode: the "Number" keyframes evaluated per digit column through the stand-in host, and
// the columns built from them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animation/number_columns.h"
#include "animation_fixture.h"

namespace {

class NumberColumns : public AnimationFixture {
 protected:
  void Columns(int integers, int decimals, int integerSymbol = SEPARATOR_NONE, int decimalSymbol = SEPARATOR_NONE,
               int customSymbol = SYMBOL_NONE, int placement = PLACEMENT_LEFT) {
    // All six layout parameters are set together, so a case never inherits a symbol or placement
    // from the one before.
    Set(PARAM_INTEGER_COLUMNS, integers);
    Set(PARAM_DECIMAL_COLUMNS, decimals);
    Set(PARAM_INTEGER_SYMBOL, integerSymbol);
    Set(PARAM_DECIMAL_SYMBOL, decimalSymbol);
    Set(PARAM_CUSTOM_SYMBOL, customSymbol);
    Set(PARAM_PLACEMENT, placement);
  }

  // Columns for one value shown still (no keyframes), or moving from start by delta.
  RenderState Build(double start, double delta = 0.0, double progress = 1.0, double digitHeight = 0.1) {
    RenderState s = Layout(MODE_NUMBERS);
    // Every digit column gets the same ColumnValue with blur 0, so the columns differ only by
    // their place. digitHeight is set before BuildNumberColumns; the symbol test expects it as the
    // digit uvScaleY.
    s.digitHeight = digitHeight;
    for (int i = 0; i < s.digitColumnCount; ++i) s.columnValues.push_back({start, delta, progress, 0.0});
    BuildNumberColumns(s);
    return s;
  }

  RenderState Evaluate(double frame, A_Err expected = A_Err_NONE) {
    RenderState s = Layout(MODE_NUMBERS, frame);
    PF_InData in = InData(frame);
    const hostsim::HostTime t = Frame(frame);
    // Layout, the in-data and the A_Time all come from the same frame. expected lets the fault
    // tests require a given error code while the state that comes back is still checked.
    EXPECT_EQ(EvaluateNumberKeys(&in, s, A_Time{t.value, t.scale}), expected) << "frame " << frame;
    return s;
  }

  void Key(double frame, double value, hostsim::KeyInterpolation i = hostsim::KeyInterpolation::LINEAR) {
    // The keyframe goes on the Number parameter at the frame's time in seconds, with a single
    // value.
    Param(PARAM_NUMBER).AddKeyframe(Seconds(frame), hostsim::StreamValue::One(value), i);
  }
};

// The layout as one character per column: S symbol, D digit, "," separator, "." decimal point.
std::string Kinds(const RenderState& s) {
  std::string out;
  // The literal is indexed by column kind, so its order has to follow the kind enumeration.
  for (const Column& c : s.columns) out += "?D.S,"[c.kind];
  return out;
}

// The digits the columns show once the roll is reduced to its non-negative fraction.
std::string Digits(const RenderState& s) {
  std::string out;
  for (const Column& c : s.columns)
    if (c.kind == COLUMN_DIGIT) {
      // trunc drops whole turns and fabs folds a negative roll onto its magnitude: −12.3 gives
      // 0.3, digit 3. The final % 10 turns a fraction that rounds to 10, such as 0.96, into 0.
      const double fraction = std::fabs(c.rollOffset - std::trunc(c.rollOffset));
      out += static_cast<char>('0' + std::llround(fraction * 10.0) % 10);
    }
  return out;
}

std::vector<double> Rolls(const RenderState& s) {
  std::vector<double> rolls;
  for (const Column& c : s.columns)
    if (c.kind == COLUMN_DIGIT) rolls.push_back(c.rollOffset);
  return rolls;
}

// The offset a roll is drawn at: its fractional part, made non-negative.
double Drawn(double roll) { return std::fabs(roll - std::trunc(roll)); }

// Kinds prints every separator as ',' and every point as '.', whatever symbol they use, so
// full-stop thousands still read "DDD,DDD". The symbol comes first with PLACEMENT_LEFT and last
// with PLACEMENT_RIGHT. The 2 + 2 case has no decimal symbol and so no point column.
TEST_F(NumberColumns, LayoutsLeftToRight) {
  const struct {
    int integers, decimals, integerSymbol, decimalSymbol, symbol, placement;
    const char* kinds;
  } cases[] = {
      {7, 2, SEPARATOR_COMMA, SEPARATOR_FULL_STOP, SYMBOL_DOLLARS, PLACEMENT_LEFT, "SD,DDD,DDD.DD"},
      {3, 0, SEPARATOR_COMMA, SEPARATOR_NONE, SYMBOL_NONE, PLACEMENT_LEFT, "DDD"},
      {4, 0, SEPARATOR_COMMA, SEPARATOR_NONE, SYMBOL_NONE, PLACEMENT_LEFT, "D,DDD"},
      {6, 0, SEPARATOR_FULL_STOP, SEPARATOR_NONE, SYMBOL_NONE, PLACEMENT_LEFT, "DDD,DDD"},
      {2, 2, SEPARATOR_NONE, SEPARATOR_NONE, SYMBOL_NONE, PLACEMENT_LEFT, "DDDD"},
      {2, 0, SEPARATOR_NONE, SEPARATOR_COMMA, SYMBOL_NONE, PLACEMENT_LEFT, "DD"},
      {2, 1, SEPARATOR_NONE, SEPARATOR_COMMA, SYMBOL_PERCENT, PLACEMENT_RIGHT, "DD.DS"},
      {5, 1, SEPARATOR_COMMA, SEPARATOR_FULL_STOP, SYMBOL_MINUS, PLACEMENT_RIGHT, "DD,DDD.DS"},
      {8, 0, SEPARATOR_COMMA, SEPARATOR_NONE, SYMBOL_BLANK, PLACEMENT_LEFT, "SDD,DDD,DDD"},
  };
  for (const auto& c : cases) {
    Columns(c.integers, c.decimals, c.integerSymbol, c.decimalSymbol, c.symbol, c.placement);
    const RenderState s = Build(0);
    EXPECT_EQ(Kinds(s), c.kinds);
    EXPECT_EQ(static_cast<int>(s.columns.size()), s.columnCount) << c.kinds;
  }
}

TEST_F(NumberColumns, SymbolColumnsPointAtTheirCells) {
  Columns(7, 2, SEPARATOR_COMMA, SEPARATOR_FULL_STOP, SYMBOL_DOLLARS);
  Set(PARAM_SEPARATOR_WIDTH, 60);
  // A separator width of 60 gives separator and point columns width 0.6 and uStart 0.6. The symbol
  // column reads from uStart 0.5 with uvScaleY 0.1, even though digitHeight is 0.25. Digits start
  // at u 0 and take their uvScaleY from digitHeight.
  const RenderState s = Build(0, 0, 1, 0.25);
  const Column& symbol = s.columns[0];
  const Column& separator = s.columns[2];
  const Column& point = s.columns[10];
  const Column& digit = s.columns[1];
  EXPECT_DOUBLE_EQ(symbol.rollOffset, 0.5);  // "$"
  EXPECT_EQ(symbol.width, 1.0);
  EXPECT_EQ(symbol.uStart, 0.5);
  EXPECT_EQ(symbol.uvScaleY, 0.1);
  EXPECT_DOUBLE_EQ(separator.rollOffset, 0.1);  // ","
  EXPECT_DOUBLE_EQ(separator.width, 0.6);
  EXPECT_DOUBLE_EQ(separator.uStart, 0.6);
  EXPECT_EQ(point.rollOffset, 0.0);  // "."
  EXPECT_DOUBLE_EQ(point.uStart, 0.6);
  EXPECT_EQ(digit.width, 1.0);
  EXPECT_EQ(digit.uStart, 0.0);
  EXPECT_DOUBLE_EQ(digit.uvScaleY, 0.25);
  const struct {
    int symbol;
    double roll;
  } symbols[] = {{SYMBOL_BLANK, 0.3}, {SYMBOL_MINUS, 0.4}, {SYMBOL_CENTS, 0.6}, {SYMBOL_EUROS, 0.7},
                 {SYMBOL_YEN, 0.8},   {SYMBOL_PERCENT, 0.9}};
  for (const auto& c : symbols) {
    Set(PARAM_CUSTOM_SYMBOL, c.symbol);
    EXPECT_NEAR(Build(0).columns[0].rollOffset, c.roll, 1e-12) << c.symbol;
  }
}

// Each digit's roll is expected to be 0.1 × (count of start at its place + count of delta at that
// place × progress). Moving by 1000 half way gives the thousands 0.1 × 1 × 0.5 = 0.05 and the ones
// 0.1 × 500 = 50. In the 0.28 + 0.01 case the delta counts 0 tenths, so that column stays at 0.2.
TEST_F(NumberColumns, RollsOfTheWorkedExamples) {
  const struct {
    int integers, decimals;
    double start, delta, progress;
    std::vector<double> rolls;
  } cases[] = {
      {4, 0, 0, 1000, 0.5, {0.05, 0.5, 5.0, 50.0}},
      {3, 2, 12345.678, 0, 1.0, {12.3, 123.4, 1234.5, 12345.6, 123456.7}},
      {3, 0, -123, 0, 1.0, {-0.1, -1.2, -12.3}},
      {1, 0, -20, -5, 0.5, {-2.25}},
      {1, 2, 0.28, 0.01, 0.5, {0.0, 0.2, 2.85}},
      {2, 0, 7, 0, 0.0, {0.0, 0.7}},
  };
  for (const auto& c : cases) {
    Columns(c.integers, c.decimals);
    const std::vector<double> rolls = Rolls(Build(c.start, c.delta, c.progress));
    ASSERT_EQ(rolls.size(), c.rolls.size()) << c.start;
    // Whole turns may be dropped from a roll, never its drawn offset.
    for (size_t k = 0; k < rolls.size(); ++k)
      EXPECT_NEAR(Drawn(rolls[k]), Drawn(c.rolls[k]), 1e-9) << c.start << " column " << k;
  }
}

TEST_F(NumberColumns, LargeCountsKeepEveryDigitUpToTheLargestNumber) {
  // Offsets left to right: 0.1 per digit of the value, and while moving, 0.1 × the column's
  // count moved × progress on top (from 123460000000000000 by 160, half way: 80 units, so the tens
  // column is 8 cells on and the hundreds half a cell).
  const struct {
    int integers, decimals;
    double start, delta, progress;
    std::vector<double> offsets;
  } cases[] = {
      {12, 5, 81142252213.95389, 0, 1,
       {0, .8, .1, .1, .4, .2, .2, .5, .2, .2, .1, .3, .9, .5, .3, .8, .9}},
      {19, 5, 1e18, 0, 1, {.1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {19, 5, -1e18, 0, 1, {.1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {19, 2, 987654321012345600, 0, 1, {0, .9, .8, .7, .6, .5, .4, .3, .2, .1, 0, .1, .2, .3, .4, .5, .6, 0, 0, 0, 0}},
      {18, 2, 123460000000000000, 160, 0.5,
       {.1, .2, .3, .4, .6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, .05, .8, 0, 0, 0}},
      // Rising through −118: the digits of the magnitude, 1 1.5 8.
      {3, 0, -123, 10, 0.5, {.1, .15, .8}},
      // Falling from 123 towards −77, half way: the counts stand at 0.5, 2.5 and 23.
      {3, 0, 123, -200, 0.5, {.05, .25, .3}},
  };
  for (const auto& c : cases) {
    Columns(c.integers, c.decimals);
    // The offsets are compared through Drawn, so a negative roll such as −11.8 is checked as 0.8.
    const std::vector<double> rolls = Rolls(Build(c.start, c.delta, c.progress));
    ASSERT_EQ(rolls.size(), c.offsets.size()) << c.start;
    for (size_t k = 0; k < rolls.size(); ++k)
      EXPECT_NEAR(Drawn(rolls[k]), c.offsets[k], 1e-9) << c.start << " column " << k;
  }
}

TEST_F(NumberColumns, DigitsShowTheValueRoundedToFiveDecimals) {
  // Truncating value × 10^D would show 0.28, 4567891.01, 1234.34, 0.56 and 4.34 for five of these.
  const struct {
    int integers, decimals;
    double value;
    const char* digits;
  } cases[] = {
      {1, 2, 0.29, "029"},
      {7, 2, 4567891.02, "456789102"},
      {4, 2, 1234.35, "123435"},
      {1, 2, 0.57, "057"},
      {1, 2, 4.35, "435"},
      {3, 2, 12345.678, "34567"},
      {1, 5, 0.123456, "012346"},
      {3, 0, -123, "123"},
      {11, 2, 98765432101.23, "9876543210123"},  // counts far past the 32-bit range
      {13, 0, 1234567890123.0, "1234567890123"},
      {2, 5, 9.999996, "1000000"},  // the rounding carries into the whole part
      {2, 2, -9.999996, "1000"},
  };
  for (const auto& c : cases) {
    Columns(c.integers, c.decimals);
    // Digits folds negative rolls, so −123 shows "123"; the sign has no digit column. 2 integer
    // plus 5 decimal columns show 10.00000 as "1000000".
    EXPECT_EQ(Digits(Build(c.value)), c.digits) << c.value;
  }
}

TEST(DigitCount, WholeUnitsOfAPlaceTruncatedTowardZero) {
  const struct {
    double value;
    int place;
    double count;
  } cases[] = {{0.29, -2, 29},           {0.29, -1, 2},          {-0.29, -2, -29},         {12345.678, 2, 123},
               {12345.678, -5, 1234567800}, {98765432101.23, -2, 9876543210123.0}, {5e17, 0, 5e17},
               {5e17, 3, 5e14},          {1e20, 19, 10},         {0.000004, -5, 0}};
  // A count is the whole number of 10^place units, truncated toward zero and not reduced mod 10:
  // 12345.678 at place 2 is 123, and 1e20 at place 19 is 10. 0.29 at place −2 must give 29,
  // although 0.29 × 100 falls just below 29 in doubles.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(DigitCount(c.value, c.place), c.count) << c.value << " " << c.place;
}

TEST_F(NumberColumns, WithoutKeyframesEveryColumnShowsTheNumber) {
  Columns(3, 2);
  Set(PARAM_NUMBER, 12.3456789);
  Set(PARAM_NUMBER_STAGGER, 3);
  const RenderState s = Evaluate(12);
  EXPECT_EQ(s.keyCount, 0);
  ASSERT_EQ(s.columnValues.size(), 5u);
  for (const ColumnValue& v : s.columnValues) {
    // With no keyframes the stagger has no effect. Each column starts at the number rounded to
    // five decimals, 12.3456789 → 12.34568, is fully shown (progress 1) and does not move.
    EXPECT_DOUBLE_EQ(v.start, 12.34568);
    EXPECT_EQ(v.delta, 0.0);
    EXPECT_EQ(v.progress, 1.0);
    EXPECT_EQ(v.blur, 0.0);
  }
  // Every effect, stream and value taken from the host must have been given back.
  ExpectNothingHeld();
}

TEST_F(NumberColumns, KeyframesGiveStartChangeAndTheHostsProgress) {
  using KI = hostsim::KeyInterpolation;
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> keys;  // frame, value
    KI interpolation;
    double frame, start, delta, progress;
  } cases[] = {
      {"one key before", {{10, 42}}, KI::LINEAR, 0, 42, 0, 1},
      {"one key on", {{10, 42}}, KI::LINEAR, 10, 42, 0, 1},
      {"one key after", {{10, 42}}, KI::LINEAR, 20, 42, 0, 1},
      {"linear half way", {{0, 0}, {30, 1000}}, KI::LINEAR, 15, 0, 1000, 0.5},
      {"on the second key", {{0, 0}, {30, 1000}}, KI::LINEAR, 30, 1000, 0, 1},
      {"hold", {{0, 5}, {30, 9}}, KI::HOLD, 20, 5, 4, 0},
      {"equal values", {{0, 7}, {30, 7}}, KI::LINEAR, 15, 7, 0, 0},
      {"third segment", {{0, 0}, {10, 10}, {20, 40}}, KI::LINEAR, 15, 10, 30, 0.5},
  };
  for (const auto& c : cases) {
    // The keyframes are cleared because Key only ever adds, and the cases would pile up otherwise.
    Param(PARAM_NUMBER).keyframes.clear();
    for (const auto& [frame, value] : c.keys) Key(frame, value, c.interpolation);
    Columns(4, 0);
    const RenderState s = Evaluate(c.frame);
    EXPECT_EQ(s.keyCount, static_cast<int>(c.keys.size())) << c.name;
    ASSERT_EQ(s.columnValues.size(), 4u) << c.name;
    for (const ColumnValue& v : s.columnValues) {
      EXPECT_DOUBLE_EQ(v.start, c.start) << c.name;
      EXPECT_DOUBLE_EQ(v.delta, c.delta) << c.name;
      EXPECT_NEAR(v.progress, c.progress, 1e-12) << c.name;
      EXPECT_EQ(v.blur, 0.0) << c.name;
    }
  }
  ExpectNothingHeld();
}

TEST_F(NumberColumns, ProgressFollowsTheHostsEasedValueAndMultiplier) {
  Key(0, 0, hostsim::KeyInterpolation::BEZIER);
  Key(30, 100, hostsim::KeyInterpolation::BEZIER);
  Set(PARAM_NUMBER_MULTIPLIER, 3);
  Columns(3, 0);
  const RenderState s = Evaluate(7.5);
  const double host = Param(PARAM_NUMBER).ValueAt(Seconds(7.5)).one();
  // The eased value at a quarter of the way lags the linear 25, which proves progress comes from
  // the host's value rather than from elapsed time. The multiplier scales delta to 300 but not
  // progress.
  EXPECT_LT(host, 25.0);
  EXPECT_DOUBLE_EQ(s.columnValues[0].delta, 300.0);
  EXPECT_NEAR(s.columnValues[0].progress, host / 100.0, 1e-12);
}

TEST_F(NumberColumns, StaggerDelaysEachHigherPlace) {
  Key(0, 0);
  Key(30, 300);
  Columns(2, 1);
  Set(PARAM_NUMBER_STAGGER, 2);
  const RenderState s = Evaluate(15);
  ASSERT_EQ(s.columnValues.size(), 3u);
  // columnValues[i] runs 2·i frames late: it is 15, 13 and 11 frames in, giving progress 0.5,
  // 13/30 and 11/30.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(s.columnValues[i].progress, (15.0 - 2.0 * i) / 30, 1e-12) << i;
}

TEST_F(NumberColumns, FractionalStaggerIsTruncatedTowardZero) {
  // 0.505 frames per place is −50.5 time units: the second place runs 50 units behind, the third 101.
  Key(0, 0);
  Key(10, 1000);
  Columns(3, 0);
  Set(PARAM_NUMBER_STAGGER, 0.505);
  const RenderState s = Evaluate(5);
  ASSERT_EQ(s.columnValues.size(), 3u);
  // At 100 time units per frame, delays of 50 and 101 units put the places at frames 5, 4.5 and
  // 3.99 of a 10-frame rise of 1000.
  const double expected[] = {500.0 / 1000, 450.0 / 1000, 399.0 / 1000};
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(s.columnValues[i].progress, expected[i], 1e-12) << i;
}

TEST_F(NumberColumns, SeparatorAndPointShowTheirSymbolsCell) {
  // The symbol half: "." is cell 0 and "," cell 1 (offset 0.1).
  const struct {
    int integerSymbol, decimalSymbol;
    double separator, point;
  } cases[] = {{SEPARATOR_COMMA, SEPARATOR_FULL_STOP, 0.1, 0.0}, {SEPARATOR_FULL_STOP, SEPARATOR_COMMA, 0.0, 0.1}};
  for (const auto& c : cases) {
    Columns(4, 1, c.integerSymbol, c.decimalSymbol);
    const RenderState s = Build(0);
    // Both cases share one layout, so the separator is always column 1 and the point column 5.
    ASSERT_EQ(Kinds(s), "D,DDD.D");
    EXPECT_DOUBLE_EQ(s.columns[1].rollOffset, c.separator) << c.integerSymbol;
    EXPECT_DOUBLE_EQ(s.columns[5].rollOffset, c.point) << c.decimalSymbol;
  }
}

TEST_F(NumberColumns, HostCallsGrowWithTheKeyframes) {
  for (int k = 0; k < 6; ++k) Key(10.0 * k, k * 11.0);
  Columns(10, 5);
  // Counts are taken as differences, so calls made while setting up are left out. Keyframe times
  // are read once per keyframe, not once per column.
  const int times = host->faults().Calls("AEGP_GetKeyframeTime");
  const int values = host->faults().Calls("AEGP_GetNewStreamValue");
  Evaluate(25);
  EXPECT_EQ(host->faults().Calls("AEGP_GetKeyframeTime") - times, 6);
  EXPECT_EQ(host->faults().Calls("AEGP_GetNewStreamValue") - values, 15);  // one per digit column
  ExpectNothingHeld();
}

TEST_F(NumberColumns, HostErrorsChainAndEveryReferenceIsGivenBack) {
  Key(0, 0);
  Key(30, 300);
  Columns(3, 0);
  const struct {
    const char* call;
    int after;
  } cases[] = {
      {"AEGP_GetNewEffectForEffect", 0}, {"AEGP_GetNewEffectStreamByIndex", 0}, {"AEGP_GetStreamNumKFs", 0},
      {"AEGP_GetKeyframeTime", 1},       {"AEGP_GetNewKeyframeValue", 1},       {"AEGP_DisposeStreamValue", 0},
      {"AEGP_GetNewStreamValue", 1},     {"AEGP_DisposeStreamValue", 3},        {"AEGP_DisposeStream", 0},
      {"AEGP_DisposeEffect", 0},
  };
  for (const auto& c : cases) {
    // Each case makes the named host call fail with code 50; Fail also takes the case's after
    // value. The 50 must come back from EvaluateNumberKeys, three column values must still exist,
    // and no host reference may stay held. Clear removes the fault before the next case.
    host->faults().Fail(c.call, 50, c.after, 1);
    const RenderState s = Evaluate(15, 50);
    EXPECT_EQ(s.columnValues.size(), 3u) << c.call;
    ExpectNothingHeld(c.call);
    host->faults().Clear();
  }
}

TEST_F(NumberColumns, MissingSuiteThrowsBadCallbackParamAndReleasesWhatWasObtained) {
  for (const char* suite : {kAEGPKeyframeSuite, kAEGPStreamSuite}) {
    // SetUp runs again for each suite so that the suite withdrawn in the previous pass is
    // available again.
    SetUp();
    Key(0, 0);
    Key(30, 300);
    Columns(3, 0);
    host->suites().WithdrawAll(suite);
    RenderState s = Layout(MODE_NUMBERS);
    PF_InData in = InData(15);
    const hostsim::HostTime t = Frame(15);
    // A missing suite surfaces as a thrown A_Err rather than a returned code, and whatever was
    // obtained before the throw must still be released.
    EXPECT_THROW(EvaluateNumberKeys(&in, s, A_Time{t.value, t.scale}), A_Err) << suite;
    ExpectNothingHeld(suite);
  }
}

}  // namespace
