// Text keys read from markers on the effect's layer through the stand-in host: column order,
// spins, progress, blur and the host's errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animation/text_keys.h"
#include "animation_fixture.h"

namespace {

// ColumnRanks gives each column the step at which it moves. Modifiers 2 and 6 keep the plain order
// here. Increment on five columns gives {0, 3, 1, 4, 2}, and Outside In on six gives {0, 2, 4, 5,
// 3, 1}.
TEST(ColumnRanks, OrderModifiersForFiveAndSixColumns) {
  using V = std::vector<std::int32_t>;
  const struct {
    int modifier;
    V five, six;
  } rows[] = {
      {ORDER_NONE, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}},        {2, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}},
      {6, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}},                 {ORDER_REVERSE, {4, 3, 2, 1, 0}, {5, 4, 3, 2, 1, 0}},
      {ORDER_INCREMENT, {0, 3, 1, 4, 2}, {0, 3, 1, 4, 2, 5}},   {ORDER_INSIDE_OUT, {4, 2, 0, 1, 3}, {4, 2, 0, 1, 3, 5}},
      {ORDER_OUTSIDE_IN, {0, 2, 4, 3, 1}, {0, 2, 4, 5, 3, 1}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ColumnRanks(5, r.modifier, 9999), r.five) << r.modifier;
    EXPECT_EQ(ColumnRanks(6, r.modifier, 9999), r.six) << r.modifier;
  }
  // With a single column every modifier gives rank 0.
  for (int modifier : {1, 3, 4, 5, 7, 8}) EXPECT_EQ(ColumnRanks(1, modifier, 5), V{0}) << modifier;
}

TEST(ColumnRanks, RandomOrderIsTheSeedsOwn) {
  // Worked out by hand from a separate implementation of the generator and the drawing rule.
  EXPECT_EQ(ColumnRanks(8, ORDER_RANDOM, 77), (std::vector<std::int32_t>{7, 5, 0, 2, 6, 4, 1, 3}));
  EXPECT_EQ(ColumnRanks(5, ORDER_RANDOM, 9999), (std::vector<std::int32_t>{1, 4, 3, 0, 2}));
  // The same seed must give the same order each time.
  EXPECT_EQ(ColumnRanks(8, ORDER_RANDOM, 77), ColumnRanks(8, ORDER_RANDOM, 77));
}

// Text keys are tested with one column, no easing and a strip of the ten digits, unless a test
// changes them.
class TextKeys : public AnimationFixture {
 protected:
  void SetUp() override {
    AnimationFixture::SetUp();
    UseSets(true, false, false, false);  // a strip of "0" to "9", one tenth apart
    Set(PARAM_COLUMNS, 1);
    Set(PARAM_EASING, EASING_NONE);
  }

  void UseSets(bool numbers, bool symbols, bool upper, bool lower) {
    Set(PARAM_INCLUDE_NUMBERS, numbers);
    Set(PARAM_INCLUDE_SYMBOLS, symbols);
    Set(PARAM_INCLUDE_UPPERCASE, upper);
    Set(PARAM_INCLUDE_LOWERCASE, lower);
  }

  // Lays out Text mode at the frame, sets the blur scale, and checks the evaluation's error. The
  // state is returned even after an error, so the tests can inspect what was left in it.
  RenderState Evaluate(double frame, A_Err expected = A_Err_NONE) {
    RenderState s = Layout(MODE_TEXT, frame);
    s.blurScale = kBlurScale;
    PF_InData in = InData(frame);
    EXPECT_EQ(EvaluateTextKeys(&in, s), expected) << "frame " << frame;
    return s;
  }

  // This factor appears in every expected blur below as × kBlurScale × 7.5.
  static constexpr double kBlurScale = 2.0;
};

TEST_F(TextKeys, NoMarkersMeansNoKeysAndNothingToRender) {
  const RenderState s = Evaluate(10);
  EXPECT_EQ(s.keyCount, 0);
  EXPECT_TRUE(s.noKeys);
  EXPECT_TRUE(s.nothingToRender);
  EXPECT_TRUE(s.columnValues.empty());
  ExpectNothingHeld();
}

// "7" sits at 0.7 on the digit strip and is held with no motion before, on and after its only key.
TEST_F(TextKeys, OneMarkerHoldsItsCharacterBeforeOnAndAfter) {
  Set(PARAM_COLUMNS, 2);
  AddKey(10, u"7");
  for (double frame : {0.0, 10.0, 25.0}) {
    const RenderState s = Evaluate(frame);
    EXPECT_EQ(s.keyCount, 1);
    EXPECT_FALSE(s.noKeys);
    ASSERT_EQ(s.columnValues.size(), 2u);
    EXPECT_NEAR(s.columnValues[0].start, 0.7, 1e-12) << frame;
    // Past the comment's last character a column shows the space, which this strip lacks.
    EXPECT_EQ(s.columnValues[1].start, 0.0) << frame;
    for (const ColumnValue& v : s.columnValues) {
      EXPECT_EQ(v.delta, 0.0);
      EXPECT_EQ(v.progress, 1.0);
      EXPECT_EQ(v.blur, 0.0);
    }
  }
  ExpectNothingHeld();
}

// Spinning up from "7" at 0.7 to "2" at 0.2 wraps around: 0.2 − 0.7 + 1 = 0.5. Down it is −0.5.
// Forcing two minimum spins adds ±2, giving 2.5. Equal characters move only when forced. From "1"
// to "9" it is 0.8 up and −0.2 down.
TEST_F(TextKeys, SpinDistances) {
  const struct {
    const char16_t *from, *to;
    int direction;
    bool force;
    double delta;
  } cases[] = {
      {u"7", u"2", SPIN_UP, false, 0.5},   {u"7", u"2", SPIN_DOWN, false, -0.5}, {u"2", u"7", SPIN_UP, false, 0.5},
      {u"2", u"7", SPIN_DOWN, false, -0.5}, {u"7", u"2", SPIN_UP, true, 2.5},    {u"2", u"7", SPIN_DOWN, true, -2.5},
      {u"5", u"5", SPIN_UP, true, 2.0},    {u"5", u"5", SPIN_DOWN, true, -2.0},  {u"5", u"5", SPIN_UP, false, 0.0},
      {u"1", u"9", SPIN_UP, false, 0.8},   {u"1", u"9", SPIN_DOWN, false, -0.2},
  };
  for (const auto& c : cases) {
    layer->markers.clear();
    AddKey(0, c.from);
    AddKey(30, c.to);
    Set(PARAM_SPIN_DIRECTION, c.direction);
    Set(PARAM_FORCE_MINIMUM_SPINS, c.force);
    Set(PARAM_MINIMUM_SPINS, 2);
    // Identical keys are not ignored here, so a forced spin between equal characters still runs.
    Set(PARAM_IGNORE_IDENTICAL_KEYS, 0);
    const RenderState s = Evaluate(15);
    const std::string label = std::to_string(c.direction) + (c.force ? " forced" : "");
    ASSERT_EQ(s.columnValues.size(), 1u);
    const ColumnValue& v = s.columnValues[0];
    EXPECT_NEAR(v.delta, c.delta, 1e-12) << label;
    EXPECT_DOUBLE_EQ(v.progress, 0.5) << label;
    // The blur carries the sign of the spin: (16/30 − 15/30) × delta × blurScale × 7.5.
    EXPECT_NEAR(v.blur, (1.0 / 30) * c.delta * kBlurScale * 7.5, 1e-12) << label;
  }
  ExpectNothingHeld();
}

// "123" to "123" matches as a whole comment and stands still even with forced spins. "123" to
// "124" differs, so every column spins the forced 2, and the third adds its own 0.1 to reach 2.1.
TEST_F(TextKeys, IdenticalKeysStandStillOnlyWhenTheWholeCommentMatches) {
  Set(PARAM_COLUMNS, 3);
  Set(PARAM_FORCE_MINIMUM_SPINS, 1);
  Set(PARAM_MINIMUM_SPINS, 2);
  Set(PARAM_IGNORE_IDENTICAL_KEYS, 1);
  AddKey(0, u"123");
  AddKey(30, u"123");
  AddKey(60, u"124");
  const RenderState same = Evaluate(15);
  for (const ColumnValue& v : same.columnValues) {
    EXPECT_EQ(v.delta, 0.0);
    EXPECT_EQ(v.blur, 0.0);
  }
  const RenderState differ = Evaluate(45);
  EXPECT_DOUBLE_EQ(differ.columnValues[0].delta, 2.0);
  EXPECT_DOUBLE_EQ(differ.columnValues[1].delta, 2.0);
  EXPECT_NEAR(differ.columnValues[2].delta, 2.1, 1e-12);
}

// Progress is frame/30. The blur compares it with progress one frame later, capped at 1: at frame
// 29 the later instant is 30/30, and at 29.5 it would be 30.5/30, so it is held at 1.0.
TEST_F(TextKeys, LinearProgressAndBlurCappedAtTheNextKey) {
  AddKey(0, u"0");
  AddKey(30, u"4");
  const struct {
    double frame, progress, t2;
  } cases[] = {{15, 0.5, 16.0 / 30}, {29, 29.0 / 30, 1.0}, {29.5, 29.5 / 30, 1.0}, {0.5, 0.5 / 30, 1.5 / 30}};
  for (const auto& c : cases) {
    const ColumnValue v = Evaluate(c.frame).columnValues.at(0);
    EXPECT_EQ(v.start, 0.0);
    EXPECT_NEAR(v.delta, 0.4, 1e-12);
    EXPECT_NEAR(v.progress, c.progress, 1e-12) << c.frame;
    EXPECT_NEAR(v.blur, (c.t2 - c.progress) * v.delta * kBlurScale * 7.5, 1e-12) << c.frame;
  }
}

// Quart ease-in gives 0.5⁴ = 0.0625 at frame 15. The blur eases the later instant, 16/30, the same
// way, in float as the curve works.
TEST_F(TextKeys, EasedProgressUsesTheCurveOnBothInstants) {
  AddKey(0, u"0");
  AddKey(30, u"4");
  Set(PARAM_EASING, EASING_QUART);
  Set(PARAM_EASING_TYPE, EASE_IN);
  const ColumnValue v = Evaluate(15).columnValues.at(0);
  const double eu = static_cast<double>(0.5f * 0.5f * 0.5f * 0.5f);
  const float t2 = static_cast<float>(16.0 / 30);
  const double et = static_cast<double>(t2 * t2 * t2 * t2);
  EXPECT_DOUBLE_EQ(v.progress, eu);
  EXPECT_NEAR(v.blur, (et - eu) * v.delta * kBlurScale * 7.5, 1e-12);
}

// Column 1 starts on the space, cell 26, and spins up to "C", cell 2, wrapping: 2 − 26 + 27 = 3
// cells, or 1 − 24/27. Column 2 reaches "D" in 4 cells.
TEST_F(TextKeys, ShortTextShowsTheSpaceAndSpinsToIt) {
  UseSets(false, false, true, false);  // "A" to "Z" then the space: 27 cells
  Set(PARAM_COLUMNS, 3);
  AddKey(0, u"A");
  AddKey(30, u"BCD");
  const RenderState s = Evaluate(15);
  ASSERT_EQ(s.columnValues.size(), 3u);
  const double step = 1.0 / 27;
  EXPECT_NEAR(s.columnValues[0].delta, step, 1e-12);
  EXPECT_NEAR(s.columnValues[1].start, 26 * step, 1e-12);
  EXPECT_NEAR(s.columnValues[1].delta, 1.0 - 24 * step, 1e-12);  // up from the space to "C"
  EXPECT_NEAR(s.columnValues[2].delta, 1.0 - 23 * step, 1e-12);
}

TEST_F(TextKeys, UnicodeCommentsFindTheirCells) {
  UseSets(false, true, false, false);
  AddKey(0, u"€¥");
  // The first state uses one column and the second uses two, so each character is read from its
  // own column of the symbol strip.
  const RenderState s = Evaluate(0);
  Set(PARAM_COLUMNS, 2);
  const RenderState two = Evaluate(0);
  // In this strip of 38 cells, "€" is at cell 7 and "¥" at cell 8.
  EXPECT_NEAR(s.columnValues.at(0).start, 7.0 / 38, 1e-12);
  EXPECT_NEAR(two.columnValues.at(1).start, 8.0 / 38, 1e-12);
}

// A stagger of 2 frames per rank: column 1 runs at frame 30, on the key, and column 0 runs at
// frame 28, giving progress 28/30.
TEST_F(TextKeys, StaggeredColumnsFollowTheirRanks) {
  Set(PARAM_COLUMNS, 3);
  Set(PARAM_STAGGER, 2);
  Set(PARAM_ORDER_MODIFIER, ORDER_REVERSE);
  AddKey(0, u"000");
  AddKey(30, u"555");
  // Reverse order: column 2 has rank 0 and runs at the frame time, column 0 lags four frames.
  const RenderState s = Evaluate(32);
  ASSERT_EQ(s.columnValues.size(), 3u);
  EXPECT_NEAR(s.columnValues[2].start, 0.5, 1e-12);  // after the last key
  EXPECT_EQ(s.columnValues[2].delta, 0.0);
  EXPECT_NEAR(s.columnValues[1].start, 0.5, 1e-12);  // exactly on the key: no move, no blur
  EXPECT_EQ(s.columnValues[1].delta, 0.0);
  EXPECT_EQ(s.columnValues[1].progress, 1.0);
  EXPECT_EQ(s.columnValues[1].blur, 0.0);
  EXPECT_EQ(s.columnValues[0].start, 0.0);  // still on its way, 28 frames in
  EXPECT_NEAR(s.columnValues[0].delta, 0.5, 1e-12);
  EXPECT_NEAR(s.columnValues[0].progress, 28.0 / 30, 1e-12);
}

// With no stagger, every column runs at the frame time whatever the order.
TEST_F(TextKeys, StaggerZeroIgnoresTheOrder) {
  Set(PARAM_COLUMNS, 3);
  Set(PARAM_STAGGER, 0);
  Set(PARAM_ORDER_MODIFIER, ORDER_REVERSE);
  AddKey(0, u"000");
  AddKey(30, u"555");
  for (const ColumnValue& v : Evaluate(15).columnValues) EXPECT_DOUBLE_EQ(v.progress, 0.5);
}

TEST_F(TextKeys, EachColumnFindsItsCharacterInItsOwnStrip) {
  // Seeds 1000, 1001 and 1002 shuffle "0123456789" to "0624715983", "9301784265" and "9413728506"
  // (worked out with a separate generator): "5" sits at 6, 9 and 7 tenths of the column's strip.
  const struct {
    bool eachColumn;
    std::vector<double> positions;
  } cases[] = {{true, {0.6, 0.9, 0.7}}, {false, {0.6, 0.6, 0.6}}};
  Set(PARAM_COLUMNS, 3);
  Set(PARAM_RANDOMIZE_POSITIONS, 1);
  Set(PARAM_RANDOM_SEED, 1000);
  AddKey(0, u"555");
  for (const auto& c : cases) {
    Set(PARAM_RANDOMIZE_EACH_COLUMN, c.eachColumn);
    const RenderState s = Evaluate(0);
    ASSERT_EQ(s.columnValues.size(), 3u);
    for (size_t j = 0; j < 3; ++j)
      EXPECT_NEAR(s.columnValues[j].start, c.positions[j], 1e-12) << "column " << j << " each " << c.eachColumn;
  }
}

TEST_F(TextKeys, RandomOrderFollowsTheOrderSeedAlone) {
  Set(PARAM_COLUMNS, 8);
  Set(PARAM_STAGGER, 1);
  Set(PARAM_ORDER_MODIFIER, ORDER_RANDOM);
  Set(PARAM_ORDER_SEED, 77);
  Set(PARAM_RANDOM_SEED, 5);  // shuffles strips only; its order would be 7 6 5 3 2 0 1 4
  AddKey(0, u"00000000");
  AddKey(100, u"55555555");
  const std::vector<int> ranks = {7, 5, 0, 2, 6, 4, 1, 3};  // seed 77, worked out by hand
  const RenderState s = Evaluate(50);
  ASSERT_EQ(s.columnValues.size(), 8u);
  // With a stagger of 1, each column runs its rank in frames behind. At frame 50 of 100, rank 7
  // gives progress (50 − 7)/100 = 0.43.
  for (size_t j = 0; j < 8; ++j) EXPECT_NEAR(s.columnValues[j].progress, (50.0 - ranks[j]) / 100, 1e-12) << j;
}

TEST_F(TextKeys, CurveSettingsReachTheirCurves) {
  // Half way between keys; the curve's own formula with the parameter it takes.
  const struct {
    int easing, type;
    double powFactor, overshoot, progress;
  } cases[] = {
      {EASING_POW, EASE_IN, 10, 3, 0.03125},    // 2^((0.5 − 1) × 10)
      {EASING_POW, EASE_OUT, 10, 3, 0.96875},   // 1 − 2^(−0.5 × 10)
      {EASING_BACK, EASE_IN, 10, 3, -0.25},     // 0.5² × (4 × 0.5 − 3)
      {EASING_BACK, EASE_OUT, 10, 3, 1.25},     // (−0.5)² × (4 × −0.5 + 3) + 1
  };
  AddKey(0, u"0");
  AddKey(30, u"4");
  for (const auto& c : cases) {
    Set(PARAM_EASING, c.easing);
    Set(PARAM_EASING_TYPE, c.type);
    Set(PARAM_POW_FACTOR, c.powFactor);
    Set(PARAM_OVERSHOOT, c.overshoot);
    // The looser tolerance allows for the curves working in float.
    EXPECT_NEAR(Evaluate(15).columnValues.at(0).progress, c.progress, 1e-6) << c.easing << " type " << c.type;
  }
}

// Of the two keys at frame 10, the one added last, "8" at 0.8, is shown still.
TEST_F(TextKeys, OfSeveralKeysAtOneTimeTheLastIsShown) {
  AddKey(0, u"1");
  AddKey(10, u"3");
  AddKey(10, u"8");
  AddKey(20, u"2");
  const ColumnValue v = Evaluate(10).columnValues.at(0);
  EXPECT_NEAR(v.start, 0.8, 1e-12);
  EXPECT_EQ(v.delta, 0.0);
  EXPECT_EQ(v.progress, 1.0);
}

TEST_F(TextKeys, FractionalStaggerIsTruncatedTowardZero) {
  // 0.505 frames per column is −50.5 time units: rank 1 runs 50 units behind, rank 2 101.
  Set(PARAM_COLUMNS, 3);
  Set(PARAM_STAGGER, 0.505);
  AddKey(0, u"000");
  AddKey(10, u"555");
  const RenderState s = Evaluate(5);
  ASSERT_EQ(s.columnValues.size(), 3u);
  // Rank 0 runs at 500 of 1000 units. Rank 1 runs 50 units behind, giving 450. Rank 2 runs 101
  // behind, giving 399, because 2 × 50.5 is truncated only after the multiplication.
  const double expected[] = {500.0 / 1000, 450.0 / 1000, 399.0 / 1000};
  for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(s.columnValues[j].progress, expected[j], 1e-12) << j;
}

// Each key's time and comment are read once per evaluation. Twenty columns over seven keys must
// still give seven calls of each, not 140.
TEST_F(TextKeys, HostCallsGrowWithTheKeysNotWithColumnsTimesKeys) {
  Set(PARAM_COLUMNS, 20);
  for (int k = 0; k < 7; ++k) AddKey(10.0 * k, u"0123456789");
  const int before = host->faults().Calls("AEGP_GetKeyframeTime");
  const int comments = host->faults().Calls("AEGP_GetMarkerString");
  Evaluate(25);
  EXPECT_EQ(host->faults().Calls("AEGP_GetKeyframeTime") - before, 7);
  EXPECT_EQ(host->faults().Calls("AEGP_GetMarkerString") - comments, 7);
  ExpectNothingHeld();
}

// With every character set off, the keys are still counted and each column still gets an entry,
// while noCharacters is raised.
TEST_F(TextKeys, WithoutCharactersTheKeysAreStillCounted) {
  UseSets(false, false, false, false);
  Set(PARAM_COLUMNS, 2);
  AddKey(0, u"AB");
  AddKey(30, u"CD");
  const RenderState s = Evaluate(15);
  EXPECT_EQ(s.keyCount, 2);
  EXPECT_TRUE(s.noCharacters);
  EXPECT_FALSE(s.noKeys);
  EXPECT_EQ(s.columnValues.size(), 2u);
  ExpectNothingHeld();
}

// Each call fails once with code 40 at the given use, and that code is returned. Only the failures
// of the stream lookup or of the key count leave noKeys set. Later failures keep the three column
// entries, and every handle is given back in all cases.
TEST_F(TextKeys, HostErrorsChainAndEveryHandleIsGivenBack) {
  Set(PARAM_COLUMNS, 3);
  AddKey(0, u"123");
  AddKey(30, u"456");
  const struct {
    const char* call;
    int after;  // fail the call's n-th use
    bool noKeys;
    size_t entries;
  } cases[] = {
      {"AEGP_GetEffectLayer", 0, false, 0},      {"AEGP_GetNewLayerStream", 0, true, 0},
      {"AEGP_GetStreamNumKFs", 0, true, 0},      {"AEGP_GetKeyframeTime", 1, false, 3},
      {"AEGP_GetNewKeyframeValue", 0, false, 3}, {"AEGP_GetMarkerString", 1, false, 3},
      {"AEGP_DisposeStreamValue", 0, false, 3},  {"AEGP_LockMemHandle", 0, false, 3},
      {"AEGP_GetMemHandleSize", 1, false, 3},    {"AEGP_FreeMemHandle", 0, false, 3},
      {"AEGP_DisposeStream", 0, false, 3},
  };
  for (const auto& c : cases) {
    host->faults().Fail(c.call, 40, c.after, 1);
    const RenderState s = Evaluate(15, 40);
    EXPECT_EQ(s.noKeys, c.noKeys) << c.call;
    EXPECT_EQ(s.nothingToRender, c.noKeys) << c.call;
    EXPECT_EQ(s.columnValues.size(), c.entries) << c.call;
    ExpectNothingHeld(c.call);
    // Clearing the fault before the next case means each case fails only its own call.
    host->faults().Clear();
  }
}

// On a layer without markers, the failed stream disposal is still the returned error, while noKeys
// stays set.
TEST_F(TextKeys, DisposeErrorOfAnEmptyMarkerStreamIsReturned) {
  host->faults().Fail("AEGP_DisposeStream", 41, 0, 1);
  const RenderState s = Evaluate(0, 41);
  EXPECT_TRUE(s.noKeys);
  ExpectNothingHeld();
}

TEST_F(TextKeys, MissingSuiteThrowsBadCallbackParamAndReleasesWhatWasObtained) {
  const struct {
    const char* suite;
    bool handleFreed;  // without a memory suite the comment cannot be freed
  } cases[] = {{kAEGPKeyframeSuite, true}, {kAEGPMarkerSuite, true}, {kAEGPMemorySuite, false}};
  for (const auto& c : cases) {
    SetUp();
    AddKey(0, u"1");
    host->suites().WithdrawAll(c.suite);
    RenderState s = Layout(MODE_TEXT);
    PF_InData in = InData(0);
    // A missing suite is thrown as an A_Err rather than returned, after the streams, markers and
    // suites already obtained are released.
    EXPECT_THROW(EvaluateTextKeys(&in, s), A_Err) << c.suite;
    EXPECT_EQ(host->aegp().streams.Live(), 0u) << c.suite;
    EXPECT_EQ(host->aegp().markers.Live(), 0u) << c.suite;
    if (c.handleFreed) {
      EXPECT_EQ(host->aegp().memory.Live(), 0u) << c.suite;
    }
    EXPECT_EQ(host->suites().TotalOutstanding(), 0) << c.suite;
  }
}

}  // namespace
