// The easing curves: end points, overshoots and the special cases that pin exact values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "animation/easing.h"
#include "host/param_index.h"

namespace {

using Curve = std::function<float(int type, float t)>;

// Pairs a label with a curve fixed to the unit move (b 0, c 1, d 1), so the end-point test can
// treat all curves alike.
struct Named {
  const char* name;
  Curve curve;
  // A tolerance of 0 turns EXPECT_NEAR into exact equality, so Elastic, Expo, Pow, Quart and Quint
  // must hit 0 and 1 exactly.
  float tolerance;  // single-precision error of the curve at its ends
};

// Back uses s 1.7. Pow takes no b, c or d, only base 2 and factor 15, and it is already normalised
// to 0..1.
const Named kCurves[] = {
    {"Back", [](int ty, float t) { return EaseBack(ty, t, 0, 1, 1, 1.7f); }, 1e-6f},
    {"Bounce", [](int ty, float t) { return EaseBounce(ty, t, 0, 1, 1); }, 1e-6f},
    {"Elastic", [](int ty, float t) { return EaseElastic(ty, t, 0, 1, 1); }, 0.0f},
    {"Expo", [](int ty, float t) { return EaseExpo(ty, t, 0, 1, 1); }, 0.0f},
    {"Pow", [](int ty, float t) { return EasePow(ty, t, 2.0f, 15.0f); }, 0.0f},
    {"Quart", [](int ty, float t) { return EaseQuart(ty, t, 0, 1, 1); }, 0.0f},
    {"Quint", [](int ty, float t) { return EaseQuint(ty, t, 0, 1, 1); }, 0.0f},
    {"Sine", [](int ty, float t) { return EaseSine(ty, t, 0, 1, 1); }, 1e-7f},
};

// Values worked out from the curves' published formulas in double precision, independently of
// this code: each curve and variant on both halves of the move, and once with b, c, d not 0, 1, 1.
TEST(Easing, CurvesMatchTheirFormulas) {
  using Formula = std::function<float(int type, float t, float b, float c, float d)>;
  // Back is wrapped to fix s at 1.7 so that every entry shares the five-argument Formula
  // signature. The others bind to it directly.
  const std::map<std::string, Formula> curves = {
      {"Back", [](int ty, float t, float b, float c, float d) { return EaseBack(ty, t, b, c, d, 1.7f); }},
      {"Bounce", EaseBounce},
      {"Elastic", EaseElastic},
      {"Expo", EaseExpo},
      {"Quart", EaseQuart},
      {"Quint", EaseQuint},
      {"Sine", EaseSine},
  };
  const struct {
    const char* curve;
    int type;
    float t, b, c, d;
    // Kept as a double so the reference is not rounded to float before the comparison. In each
    // curve's third row the move runs from 2 to 5 over a duration of 4, so t 3 is progress 0.75.
    // Quart In, for example, gives 2 + 3 × 0.75^4 = 2 + 0.94921875 = 2.94921875.
    double expected;
  } rows[] = {
      {"Back", EASE_IN, 0.25f, 0.0f, 1.0f, 1.0f, -0.0640625},
      {"Back", EASE_IN, 0.7f, 0.0f, 1.0f, 1.0f, 0.09309999999999996},
      {"Back", EASE_IN, 3.0f, 2.0f, 3.0f, 4.0f, 2.548437500000001},
      {"Back", EASE_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.8171874999999997},
      {"Back", EASE_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 1.0801},
      {"Back", EASE_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 5.192187499999999},
      {"Back", EASE_IN_OUT, 0.25f, 0.0f, 1.0f, 1.0f, -0.09953124999999999},
      {"Back", EASE_IN_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 1.07866},
      {"Back", EASE_IN_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 5.29859375},
      {"Bounce", EASE_IN, 0.25f, 0.0f, 1.0f, 1.0f, 0.02734375},
      {"Bounce", EASE_IN, 0.7f, 0.0f, 1.0f, 1.0f, 0.31937499999999985},
      {"Bounce", EASE_IN, 3.0f, 2.0f, 3.0f, 4.0f, 3.58203125},
      {"Bounce", EASE_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.47265625},
      {"Bounce", EASE_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.930625},
      {"Bounce", EASE_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.91796875},
      {"Bounce", EASE_IN_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.1171875},
      {"Bounce", EASE_IN_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.9550000000000001},
      {"Bounce", EASE_IN_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.6484375},
      {"Elastic", EASE_IN, 0.25f, 0.0f, 1.0f, 1.0f, -0.005524271728019903},
      {"Elastic", EASE_IN, 0.7f, 0.0f, 1.0f, 1.0f, 0.12499999999999996},
      {"Elastic", EASE_IN, 3.0f, 2.0f, 3.0f, 4.0f, 2.2651650429449552},
      {"Elastic", EASE_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.9116116523516815},
      {"Elastic", EASE_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 1.00390625},
      {"Elastic", EASE_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 5.01657281518406},
      {"Elastic", EASE_IN_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.011969444423734025},
      {"Elastic", EASE_IN_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.9760611111525319},
      {"Elastic", EASE_IN_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.964091666728798},
      {"Expo", EASE_IN, 0.25f, 0.0f, 1.0f, 1.0f, 0.005524271728019903},
      {"Expo", EASE_IN, 0.7f, 0.0f, 1.0f, 1.0f, 0.12499999999999996},
      {"Expo", EASE_IN, 3.0f, 2.0f, 3.0f, 4.0f, 2.5303300858899105},
      {"Expo", EASE_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.8232233047033631},
      {"Expo", EASE_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.9921875},
      {"Expo", EASE_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.98342718481594},
      {"Expo", EASE_IN_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.015625},
      {"Expo", EASE_IN_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.96875},
      {"Expo", EASE_IN_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.953125},
      {"Quart", EASE_IN, 0.25f, 0.0f, 1.0f, 1.0f, 0.00390625},
      {"Quart", EASE_IN, 0.7f, 0.0f, 1.0f, 1.0f, 0.24009999999999995},
      {"Quart", EASE_IN, 3.0f, 2.0f, 3.0f, 4.0f, 2.94921875},
      {"Quart", EASE_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.68359375},
      {"Quart", EASE_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.9919},
      {"Quart", EASE_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.98828125},
      {"Quart", EASE_IN_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.03125},
      {"Quart", EASE_IN_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.9351999999999999},
      {"Quart", EASE_IN_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.90625},
      {"Quint", EASE_IN, 0.25f, 0.0f, 1.0f, 1.0f, 0.0009765625},
      {"Quint", EASE_IN, 0.7f, 0.0f, 1.0f, 1.0f, 0.16806999999999994},
      {"Quint", EASE_IN, 3.0f, 2.0f, 3.0f, 4.0f, 2.7119140625},
      {"Quint", EASE_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.7626953125},
      {"Quint", EASE_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.99757},
      {"Quint", EASE_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.9970703125},
      {"Quint", EASE_IN_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.015625},
      {"Quint", EASE_IN_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.96112},
      {"Quint", EASE_IN_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.953125},
      {"Sine", EASE_IN, 0.25f, 0.0f, 1.0f, 1.0f, 0.07612046748871326},
      {"Sine", EASE_IN, 0.7f, 0.0f, 1.0f, 1.0f, 0.5460095002604533},
      {"Sine", EASE_IN, 3.0f, 2.0f, 3.0f, 4.0f, 3.8519497029047303},
      {"Sine", EASE_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.3826834323650898},
      {"Sine", EASE_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.8910065241883678},
      {"Sine", EASE_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.77163859753386},
      {"Sine", EASE_IN_OUT, 0.25f, 0.0f, 1.0f, 1.0f, 0.1464466094067262},
      {"Sine", EASE_IN_OUT, 0.7f, 0.0f, 1.0f, 1.0f, 0.7938926261462365},
      {"Sine", EASE_IN_OUT, 3.0f, 2.0f, 3.0f, 4.0f, 4.560660171779821}
  };
  // The tolerance scales with the value: 2e-6 up to magnitude 1, then relative, so rows near 5 may
  // be off by 1e-5. curves.at throws on a misspelled name instead of inserting one.
  for (const auto& r : rows)
    EXPECT_NEAR(curves.at(r.curve)(r.type, r.t, r.b, r.c, r.d), r.expected, 2e-6 * std::max(1.0, std::fabs(r.expected)))
        << r.curve << " type " << r.type << " t " << r.t;
}

// Pow In is base^(factor × (t − 1)). At t 0.7 that is 2^(15 × −0.3) = 2^−4.5 ≈ 0.0441942, and at t
// 0.25 it is 2^−11.25 ≈ 0.000410594.
TEST(Easing, PowMatchesItsFormula) {
  const struct {
    int type;
    float t, base, factor;
    double expected;
  } rows[] = {
      {EASE_IN, 0.25f, 2, 15, 0.0004105939527606028},
      {EASE_IN, 0.7f, 2, 15, 0.044194173824159196},
      {EASE_OUT, 0.25f, 2, 15, 0.9256745553123299},
      {EASE_OUT, 0.7f, 2, 15, 0.9993094660339975},
      {EASE_IN_OUT, 0.25f, 2, 15, 0.0027621358640099515},
      {EASE_IN_OUT, 0.7f, 2, 15, 0.9921875}
  };
  // A plain 2e-6 is enough here because every expected value lies within 0..1.
  for (const auto& r : rows)
    EXPECT_NEAR(EasePow(r.type, r.t, r.base, r.factor), r.expected, 2e-6) << "type " << r.type << " t " << r.t;
}

// Checks all three variants of every curve in kCurves at both ends, with each curve's own
// tolerance.
TEST(Easing, EveryCurveMapsZeroToZeroAndOneToOne) {
  for (const Named& c : kCurves)
    for (int type : {EASE_IN, EASE_OUT, EASE_IN_OUT}) {
      const std::string label = std::string(c.name) + " type " + std::to_string(type);
      EXPECT_NEAR(c.curve(type, 0.0f), 0.0f, c.tolerance) << label;
      EXPECT_NEAR(c.curve(type, 1.0f), 1.0f, c.tolerance) << label;
    }
}

// With b 3, c 2 and d 4 the move starts at 3 and ends at 5, so these equalities pin the exact
// start and end values rather than values near them.
TEST(Easing, SpecialCasesGiveExactlyTheStartAndEnd) {
  for (int type : {EASE_IN, EASE_OUT, EASE_IN_OUT}) {
    EXPECT_EQ(EaseElastic(type, 0.0f, 3.0f, 2.0f, 4.0f), 3.0f) << type;
    EXPECT_EQ(EaseElastic(type, 4.0f, 3.0f, 2.0f, 4.0f), 5.0f) << type;
    EXPECT_EQ(EaseExpo(type, 4.0f, 3.0f, 2.0f, 4.0f), 5.0f) << type;
  }
  EXPECT_EQ(EaseExpo(EASE_IN, 0.0f, 3.0f, 2.0f, 4.0f), 3.0f);
  EXPECT_EQ(EaseExpo(EASE_IN_OUT, 0.0f, 3.0f, 2.0f, 4.0f), 3.0f);
  // Without its special case the In curve would start at 2^-15.
  EXPECT_EQ(EasePow(EASE_IN, 0.0f, 2.0f, 15.0f), 0.0f);
  // Pow Out must reach exactly 1 at its end, and In & Out must give exactly 0 and exactly 1 at its
  // two ends.
  EXPECT_EQ(EasePow(EASE_OUT, 1.0f, 2.0f, 15.0f), 1.0f);
  EXPECT_EQ(EasePow(EASE_IN_OUT, 0.0f, 2.0f, 15.0f), 0.0f);
  EXPECT_EQ(EasePow(EASE_IN_OUT, 1.0f, 2.0f, 15.0f), 1.0f);
}

// With base 2 and factor 10, Pow must trace Expo, which gives 2^(10 × (0.7 − 1)) = 0.125 for In at
// 0.7. The samples step by 0.05 from 0.05 up to just below 1.
TEST(Easing, PowWithFactorTenFollowsExpo) {
  for (int type : {EASE_IN, EASE_OUT, EASE_IN_OUT})
    for (float t = 0.05f; t < 1.0f; t += 0.05f)
      EXPECT_NEAR(EasePow(type, t, 2.0f, 10.0f), EaseExpo(type, t, 0, 1, 1), 2e-6f) << type << " " << t;
}

TEST(Easing, BackOvershootsWhereTheCurveSays) {
  const float s = 1.7f;
  const float pMin = 2 * s / (3 * (s + 1));
  const float least = EaseBack(EASE_IN, pMin, 0, 1, 1, s);
  EXPECT_LT(least, 0.0f);
  // Values 0.01 to either side lie no lower, which confirms that pMin is the minimum.
  EXPECT_LE(least, EaseBack(EASE_IN, pMin - 0.01f, 0, 1, 1, s));
  EXPECT_LE(least, EaseBack(EASE_IN, pMin + 0.01f, 0, 1, 1, s));
  // Out mirrors In, so its peak above 1 sits at 1 − pMin.
  EXPECT_GT(EaseBack(EASE_OUT, 1.0f - pMin, 0, 1, 1, s), 1.0f);
  // In & Out dips below 0 early in the move and rises above 1 near its end.
  EXPECT_LT(EaseBack(EASE_IN_OUT, 0.1f, 0, 1, 1, s), 0.0f);
  EXPECT_GT(EaseBack(EASE_IN_OUT, 0.9f, 0, 1, 1, s), 1.0f);
  // The In & Out overshoot uses s × 1.525: its dip is deeper than half the In curve's.
  EXPECT_LT(EaseBack(EASE_IN_OUT, pMin / 2, 0, 1, 1, s), 0.5f * least);
  // With s 0 the curve reduces to p³. Steps of 0.125 are exact in float, so the loop lands on 1
  // exactly and includes it.
  for (float p = 0.0f; p <= 1.0f; p += 0.125f) EXPECT_FLOAT_EQ(EaseBack(EASE_IN, p, 0, 1, 1, 0.0f), p * p * p) << p;
}

TEST(Easing, ElasticOscillatesOutsideItsRange) {
  float low = 0, high = 1;
  for (float t = 0.01f; t < 1.0f; t += 0.01f) {
    low = std::min(low, EaseElastic(EASE_OUT, t, 0, 1, 1));
    high = std::max(high, EaseElastic(EASE_OUT, t, 0, 1, 1));
  }
  // The Out curve's first swing past the end value rises more than 0.3 above 1.
  EXPECT_GT(high, 1.3f);
  // The In curve swings below its start value late in the move.
  EXPECT_LT(EaseElastic(EASE_IN, 0.8f, 0, 1, 1), 0.0f);
  // In & Out uses the longer period 0.45 d: past the middle it first crosses 1 at h − 1 = 0.45 / 4
  // (with the period 0.3 that would be at 0.3 / 4), and again half a period later.
  EXPECT_NEAR(EaseElastic(EASE_IN_OUT, 0.5f + 0.1125f / 2, 0, 1, 1), 1.0f, 1e-5f);
  EXPECT_NEAR(EaseElastic(EASE_IN_OUT, 0.5f + (0.1125f + 0.225f) / 2, 0, 1, 1), 1.0f, 1e-5f);
  // At the crossing the period 0.3 would give, the value is still more than 0.01 away from 1,
  // which tells the two periods apart.
  EXPECT_GT(std::fabs(EaseElastic(EASE_IN_OUT, 0.5f + 0.075f / 2, 0, 1, 1) - 1.0f), 0.01f);
}

// Out Bounce reaches exactly 1 at the end of each arc: 1/2.75, 2/2.75, 2.5/2.75 and 1.
TEST(Easing, OutBounceTouchesOneAtEveryArcAndDipsBetween) {
  for (double p : {1 / 2.75, 2 / 2.75, 2.5 / 2.75, 1.0})
    EXPECT_NEAR(EaseOutBounce(static_cast<float>(p), 0, 1, 1), 1.0f, 1e-5f) << p;
  const struct {
    double p;
    float dip;
  } dips[] = {{1.5 / 2.75, 0.75f}, {2.25 / 2.75, 0.9375f}, {2.625 / 2.75, 0.984375f}};
  for (const auto& d : dips) EXPECT_NEAR(EaseOutBounce(static_cast<float>(d.p), 0, 1, 1), d.dip, 1e-6f) << d.p;
  // In Bounce is Out Bounce mirrored: In(t) = 1 − Out(1 − t).
  EXPECT_FLOAT_EQ(EaseBounce(EASE_IN, 0.3f, 0, 1, 1), 1.0f - EaseOutBounce(0.7f, 0, 1, 1));
}

// EASING_NONE and each of the other codes listed fall through to the linear case, which returns
// the progress unchanged.
TEST(Easing, ProgressTableChoosesTheCurveAndLeavesLinearUnrounded) {
  // 0.1 is not a float: the linear case keeps the double as it is.
  for (int easing : {int(EASING_NONE), 2, 8, 0, 12}) EXPECT_EQ(EaseProgress(easing, EASE_IN, 0.1, 15, 1.7), 0.1) << easing;
  const struct {
    int easing;
    float expected;
  } rows[] = {
      {EASING_POW, EasePow(EASE_OUT, 0.3f, 2.0f, 15.0f)},    {EASING_EXPO, EaseExpo(EASE_OUT, 0.3f, 0, 1, 1)},
      {EASING_QUINT, EaseQuint(EASE_OUT, 0.3f, 0, 1, 1)},    {EASING_QUART, EaseQuart(EASE_OUT, 0.3f, 0, 1, 1)},
      {EASING_SINE, EaseSine(EASE_OUT, 0.3f, 0, 1, 1)},      {EASING_BOUNCE, EaseBounce(EASE_OUT, 0.3f, 0, 1, 1)},
      {EASING_BACK, EaseBack(EASE_OUT, 0.3f, 0, 1, 1, 1.7f)}, {EASING_ELASTIC, EaseElastic(EASE_OUT, 0.3f, 0, 1, 1)},
  };
  // EaseProgress passes 15 to Pow as its factor, with base 2, and 1.7 to Back as s. The equality
  // is exact, so the result must be the curve's own float value rather than one recomputed in
  // double.
  for (const auto& r : rows) EXPECT_EQ(EaseProgress(r.easing, EASE_OUT, 0.3, 15.0, 1.7), r.expected) << r.easing;
}

}  // namespace
