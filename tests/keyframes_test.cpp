// The stand-in host's keyframe interpolation, as the effect sees it through checkout_param and
// AEGP_GetNewStreamValue at any time.
#include <gtest/gtest.h>

#include <cstring>

#include "animation_fixture.h"
#include "host/suite_handler.h"

namespace {

// Reads PARAM_NUMBER through two separate host paths, so each case can check that both report the
// same value at the same time.
class Keyframes : public AnimationFixture {
 protected:
  // Checks the parameter out at the frame's time, then checks it back in before returning, so no
  // checkout stays open. The value is read from the local def, which still holds it after
  // check-in.
  double Checkout(double frame) {
    PF_InData in = InData(frame);
    PF_ParamDef def;
    // Zeroing def means any field the host leaves unfilled does not hold stack garbage.
    std::memset(&def, 0, sizeof def);
    EXPECT_EQ(in.inter.checkout_param(in.effect_ref, PARAM_NUMBER, in.current_time, in.time_step, in.time_scale, &def),
              0);
    EXPECT_EQ(in.inter.checkin_param(in.effect_ref, &def), 0);
    return def.u.fs_d.value;
  }

  // Goes from the effect reference to its stream and then to the stream value. Each reference is
  // disposed in the reverse order it was obtained, so ExpectNothingHeld finds none live.
  double StreamValue(double frame) {
    PF_InData in = InData(frame);
    SuiteHandler suites(&in);
    const auto& streams = suites.Get<AEGP_StreamSuite9>();
    AEGP_EffectRefH effect = nullptr;
    AEGP_StreamRefH stream = nullptr;
    AEGP_StreamValue2 value{};
    // Built from the same in-data time and scale that Checkout passes, so both paths ask about one
    // instant.
    const A_Time at{in.current_time, in.time_scale};
    EXPECT_EQ(suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetNewEffectForEffect(0, in.effect_ref, &effect), 0);
    EXPECT_EQ(streams.AEGP_GetNewEffectStreamByIndex(0, effect, PARAM_NUMBER, &stream), 0);
    EXPECT_EQ(streams.AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime, &at, false, &value), 0);
    EXPECT_EQ(streams.AEGP_DisposeStreamValue(&value), 0);
    EXPECT_EQ(streams.AEGP_DisposeStream(stream), 0);
    EXPECT_EQ(suites.Get<AEGP_EffectSuite3>().AEGP_DisposeEffect(effect), 0);
    return value.val.one_d;
  }

  // Adds a 0 key and a 100 key, both with the same interpolation; the cases below treat frame 15
  // as halfway between them.
  void Keys(hostsim::KeyInterpolation interpolation) {
    Param(PARAM_NUMBER).AddKeyframe(Seconds(0), hostsim::StreamValue::One(0), interpolation);
    Param(PARAM_NUMBER).AddKeyframe(Seconds(30), hostsim::StreamValue::One(100), interpolation);
  }
};

TEST_F(Keyframes, InterpolationAtAnyTime) {
  using KI = hostsim::KeyInterpolation;
  // Exact cases give equal low and high. Eased cases give a range because only the curve's shape
  // is asserted, for example between 5 and 20 at a quarter of the way.
  struct Case {
    const char* name;
    KI interpolation;
    double frame, low, high;
  } cases[] = {
      {"before the first", KI::LINEAR, -5, 0, 0},   {"linear middle", KI::LINEAR, 15, 50, 50},
      {"linear quarter", KI::LINEAR, 7.5, 25, 25},  {"after the last", KI::LINEAR, 40, 100, 100},
      {"hold", KI::HOLD, 29.5, 0, 0},               {"hold reaches the key", KI::HOLD, 30, 100, 100},
      {"eased middle", KI::BEZIER, 15, 50, 50},     {"eased start is slow", KI::BEZIER, 7.5, 5, 20},
      {"eased end is slow", KI::BEZIER, 22.5, 80, 95},
  };
  for (const Case& c : cases) {
    // Cleared for each case so every row starts from the same two keys.
    Param(PARAM_NUMBER).keyframes.clear();
    Keys(c.interpolation);
    const double v = Checkout(c.frame);
    EXPECT_GE(v, c.low - 1e-9) << c.name;
    EXPECT_LE(v, c.high + 1e-9) << c.name;
    // Both paths must agree exactly, not just fall within the bounds.
    EXPECT_DOUBLE_EQ(StreamValue(c.frame), v) << c.name;
  }
  ExpectNothingHeld();
}

TEST_F(Keyframes, BezierSpeedCanOvershootTheKeys) {
  hostsim::Keyframe& a = Param(PARAM_NUMBER).AddKeyframe(Seconds(0), hostsim::StreamValue::One(0));
  a.outInterpolation = hostsim::KeyInterpolation::BEZIER;
  // A steep outgoing ease on the first key only; the second key keeps its default interpolation.
  a.outEase = {1000.0, 0.9};
  Param(PARAM_NUMBER).AddKeyframe(Seconds(30), hostsim::StreamValue::One(100));
  double highest = 0;
  // Samples every whole frame from 0 to 30; highest starts at 0, the first key's value.
  for (double f = 0; f <= 30; f += 1) highest = std::max(highest, Checkout(f));
  EXPECT_GT(highest, 100.0);
  // However far the curve overshoots, it still lands exactly on the last key's value.
  EXPECT_DOUBLE_EQ(Checkout(30), 100.0);
}

}  // namespace
