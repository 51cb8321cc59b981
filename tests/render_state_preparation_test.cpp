// Render-state preparation through the stand-in host: scaled settings, motion-blur switches, the
// two-sample column build of Numbers mode, and the host's errors at each stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "animation/render_state_preparation.h"
#include "animation_fixture.h"
#include "sdk/pf_suites.h"

namespace {

// Each test gets two 8-bit ARGB worlds: a 640×360 output and a 200×1800 texture. Motion blur is
// switched on for both the layer and the composition, so the blur sample count follows
// PARAM_MOTION_BLUR_SAMPLES unless a test clears a flag.
class Preparation : public AnimationFixture {
 protected:
  void SetUp() override {
    AnimationFixture::SetUp();
    // These two sizes give the heightRatio checked later: 1800 / 360 = 5.
    ASSERT_TRUE(host->worlds().New(640, 360, PF_PixelFormat_ARGB32, true, &output));
    ASSERT_TRUE(host->worlds().New(200, 1800, PF_PixelFormat_ARGB32, true, &texture));
    // Both switches start on, and MotionBlurNeedsTheLayerAndTheCompositionSwitch rewrites them
    // case by case.
    layer->flags |= AEGP_LayerFlag_MOTION_BLUR;
    comp->flags |= AEGP_CompFlag_ENABLE_MOTION_BLUR;
  }
  // Frees the two worlds that SetUp made.
  void TearDown() override {
    host->worlds().Dispose(&output);
    host->worlds().Dispose(&texture);
  }

  // Points a fresh RenderState at the fixture's worlds, or at no texture, and applies the
  // downsample. It then runs PrepareRenderState with a smart-render extra that carries only the
  // bit depth, and checks the returned error against expected. The state comes back even on an
  // error, so tests can see how far preparation got.
  RenderState Prepare(double frame, A_Err expected = A_Err_NONE, bool withTexture = true, A_short bitDepth = 8,
                      A_Ratio downsample = {1, 1}) {
    RenderState s;
    s.output = &output;
    s.texture = withTexture ? &texture : nullptr;
    // The same ratio goes to both axes, so {1, 2} makes downsampleX 0.5.
    host->SetDownsample(downsample, downsample);
    PF_InData in = InData(frame);
    // The out data is a fixture member, so its flags and return message stay readable after
    // Prepare returns.
    out = host->MakeOutData();
    PF_SmartRenderInput input{};
    input.bitdepth = bitDepth;
    // The extra has no callbacks, only the input that carries the bit depth.
    PF_SmartRenderExtra extra{&input, nullptr};
    EXPECT_EQ(PrepareRenderState(&in, &out, s, &extra), expected) << "frame " << frame;
    return s;
  }

  // Adds a Number keyframe at a frame count, which Seconds turns into a time.
  void Key(double frame, double value) {
    Param(PARAM_NUMBER).AddKeyframe(Seconds(frame), hostsim::StreamValue::One(value));
  }

  PF_EffectWorld output{}, texture{};
  PF_OutData out{};
};

// Sets every control that preparation reads and checks the converted values, using downsample {1,
// 2}.
TEST_F(Preparation, SettingsAreReadAndScaled) {
  Param(PARAM_POSITION).value = hostsim::StreamValue{{480, 270, 0, 0}};
  Set(PARAM_TRACKING, 5);
  Set(PARAM_UNIFORM_SCALE, 50);
  Set(PARAM_HEIGHT, 200);
  Set(PARAM_PERSPECTIVE, 100);
  Set(PARAM_FEATHER_RADIUS, 50);
  Set(PARAM_VIEW_FEATHER_MAP, 1);
  Set(PARAM_BACKGROUND_OPACITY, 25);
  Param(PARAM_BACKGROUND_COLOR).value = hostsim::StreamValue{{1.0, 1.0, 0.2, 0.0}};
  Set(PARAM_WARNING_SIZE, 100);
  Set(PARAM_SILENCE_WARNINGS, 1);
  Set(PARAM_DEBUG_VIEW, VIEW_INPUT_PREPROCESSED);
  Set(PARAM_DEBUG_BOTTOM, 12.5);
  Set(PARAM_DEBUG_LEFT_PERCENT, 50);
  Set(PARAM_MOTION_BLUR_AMOUNT, 100);
  // A fractional sample count is truncated: 128.9 gives 128.
  Set(PARAM_MOTION_BLUR_SAMPLES, 128.9);
  const RenderState s = Prepare(0, A_Err_NONE, true, 8, {1, 2});
  EXPECT_EQ(s.bitDepth, 8);
  EXPECT_EQ(s.pixelFormat, PF_PixelFormat_ARGB32);
  EXPECT_EQ(s.mode, MODE_NUMBERS);
  EXPECT_DOUBLE_EQ(s.positionX, 480.0);
  EXPECT_DOUBLE_EQ(s.positionY, 270.0);
  EXPECT_DOUBLE_EQ(s.tracking, 0.5);
  EXPECT_DOUBLE_EQ(s.uniformScale, 0.5);
  EXPECT_DOUBLE_EQ(s.digitHeight, 0.2);
  EXPECT_DOUBLE_EQ(s.textHeight, 2.0);
  EXPECT_DOUBLE_EQ(s.perspective, 0.99);
  EXPECT_DOUBLE_EQ(s.featherRadius, 0.5);
  EXPECT_TRUE(s.viewFeatherMap);
  EXPECT_DOUBLE_EQ(s.backgroundOpacity, 0.25);
  EXPECT_FLOAT_EQ(s.backgroundColor.alpha, 1.0f);
  EXPECT_FLOAT_EQ(s.backgroundColor.red, 1.0f);
  // The stream value is alpha, red, green, blue. Green 0.2 comes back as 51/255 (0.2 × 255 = 51),
  // so the colour is quantised to 8 bits per channel.
  EXPECT_FLOAT_EQ(s.backgroundColor.green, 51 / 255.0f);
  EXPECT_FLOAT_EQ(s.backgroundColor.blue, 0.0f);
  EXPECT_DOUBLE_EQ(s.warningScale, 0.75);
  EXPECT_TRUE(s.silenceWarnings);
  EXPECT_EQ(s.view, VIEW_INPUT_PREPROCESSED);
  EXPECT_DOUBLE_EQ(s.debugBottom, 12.5);
  EXPECT_DOUBLE_EQ(s.debugLeftPercent, 0.5);
  EXPECT_EQ(s.msaaSamples, 4);
  EXPECT_TRUE(s.repeatEdge);
  EXPECT_TRUE(s.twoPassBlur);
  EXPECT_EQ(s.blurSamples, 128);
  EXPECT_DOUBLE_EQ(s.downsampleX, 0.5);
  EXPECT_DOUBLE_EQ(s.textureWidthScale, 0.4);  // 200 × 0.001 / 0.5
  // Amount × textureWidthScale² × downsampleX: 100 × 0.16 × 0.5 = 8.
  EXPECT_DOUBLE_EQ(s.blurScale, 100 * 0.4 * 0.4 * 0.5);
  EXPECT_DOUBLE_EQ(s.heightRatio, 1800.0 / 360.0);
  // The prepared state keeps no pointer to the caller's in or out data.
  EXPECT_EQ(s.inData, nullptr);
  EXPECT_EQ(s.outData, nullptr);
  // Checks through the fixture that preparation left nothing held.
  ExpectNothingHeld();
}

// The pixel format is read from the output world and the bit depth from the smart-render input. A
// negative position is passed through unchanged.
TEST_F(Preparation, NegativePositionAndFloatOutput) {
  PF_EffectWorld deep{};
  ASSERT_TRUE(host->worlds().New(64, 64, PF_PixelFormat_ARGB128, true, &deep));
  Param(PARAM_POSITION).value = hostsim::StreamValue{{-12.25, 3, 0, 0}};
  RenderState s;
  s.output = &deep;
  PF_InData in = InData(0);
  // Uses its own out data because Prepare always targets the 8-bit fixture output.
  PF_OutData o = host->MakeOutData();
  PF_SmartRenderInput input{};
  input.bitdepth = 32;
  PF_SmartRenderExtra extra{&input, nullptr};
  EXPECT_EQ(PrepareRenderState(&in, &o, s, &extra), A_Err_NONE);
  EXPECT_EQ(s.bitDepth, 32);
  EXPECT_EQ(s.pixelFormat, PF_PixelFormat_ARGB128);
  EXPECT_DOUBLE_EQ(s.positionX, -12.25);
  host->worlds().Dispose(&deep);
}

// Samples stay at 64 only when both flags are on; any other combination gives 1. IsMotionBlurOn
// reports on exactly when samples exceed 1.
TEST_F(Preparation, MotionBlurNeedsTheLayerAndTheCompositionSwitch) {
  Set(PARAM_MOTION_BLUR_SAMPLES, 64);
  const struct {
    bool layerOn, compOn;
    int samples;
  } cases[] = {{true, true, 64}, {false, true, 1}, {true, false, 1}, {false, false, 1}};
  for (const auto& c : cases) {
    // VIDEO_ACTIVE is kept in every case, so only the blur bit changes.
    layer->flags = AEGP_LayerFlag_VIDEO_ACTIVE | (c.layerOn ? AEGP_LayerFlag_MOTION_BLUR : 0);
    comp->flags = c.compOn ? AEGP_CompFlag_ENABLE_MOTION_BLUR : 0;
    EXPECT_EQ(Prepare(0).blurSamples, c.samples) << c.layerOn << c.compOn;
    bool on = false;
    PF_InData in = InData(0);
    EXPECT_EQ(IsMotionBlurOn(&in, on), A_Err_NONE);
    EXPECT_EQ(on, c.samples > 1);
  }
  ExpectNothingHeld();
}

// Frame 15 lies inside a rising segment. Without a texture the scales stay 0, no column is built,
// and the keyframe count is never asked for.
TEST_F(Preparation, WithoutTextureNothingIsScaledAndNoColumnIsBuilt) {
  Key(0, 0);
  Key(30, 300);
  const RenderState s = Prepare(15, A_Err_NONE, false);
  EXPECT_EQ(s.textureWidthScale, 0.0);
  EXPECT_EQ(s.blurScale, 0.0);
  EXPECT_EQ(s.heightRatio, 0.0);
  EXPECT_TRUE(s.columns.empty());
  EXPECT_TRUE(s.columnValues.empty());
  EXPECT_EQ(host->faults().Calls("AEGP_GetStreamNumKFs"), 0);
}

TEST_F(Preparation, NumbersBlurIsTheRollOverOneFrameAndOffsetsAreFractions) {
  Set(PARAM_MOTION_BLUR_AMOUNT, 100);
  Set(PARAM_INTEGER_COLUMNS, 3);
  Set(PARAM_INTEGER_SYMBOL, SEPARATOR_NONE);
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> keys;
    int integers;
    std::vector<double> offsets, moves;  // left to right; moves: |roll now − roll a frame before|
    double tolerance = 1e-9;             // relative to the roll's size
    double multiplier = 1;
  } cases[] = {
      // 150 now and 140 a frame before: rolls 0.15, 1.5, 15 against 0.14, 1.4, 14.
      {"rising", {{0, 0}, {30, 300}}, 3, {0.15, 0.5, 0.0}, {0.01, 0.1, 1.0}},
      // Arriving on a key where the count stops, 10 a frame: the frame before moved, the frame after
      // would not. On the key each roll is its count: 0.1, 1.5, 15; a frame before 0.1 × 14/15, 1.4, 14.
      {"stopping on a key", {{0, 0}, {15, 150}, {30, 150}}, 3, {0.1, 0.5, 0.0}, {0.1 / 15, 0.1, 1.0}},
      // −22.5 gives the roll −2.25; a frame before, −22.33… gives −2.2333….
      {"negative", {{0, -20}, {30, -25}}, 1, {0.25}, {1.0 / 60}},
      {"still", {}, 3, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      // Rolls past the 32-bit range still give their fraction: 3e11 + 5 gives the roll 3e10 + 0.5.
      {"beyond 32 bits", {{0, 0}, {30, 6e11 + 10}}, 1, {0.5}, {2e9}, 1e-4},
      // 128 a frame on 10^17: the thousands count goes 10^14 → 10^14 + 3 over the segment, so it
      // stands at 1.5 (a frame before 1.4), the hundreds at 19 of 38 (17.73), the tens at 192 (179.2).
      {"far past 2^53", {{0, 1e17}, {30, 1e17 + 3840}}, 4, {0.15, 0.9, 0.2, 0.0}, {0.01, 3.8 / 30, 1.28, 12.8}},
      // The largest Number times the largest multiplier keeps its last digits: 987654321012345600.
      {"largest", {{0, 987654321012.3456}}, 4, {0.5, 0.6, 0.0, 0.0}, {0, 0, 0, 0}, 1e-9, 1e6},
  };
  for (const auto& c : cases) {
    // Clears the previous case's keys, so each case sees only its own keys, column count and
    // multiplier.
    Param(PARAM_NUMBER).keyframes.clear();
    for (const auto& [frame, value] : c.keys) Key(frame, value);
    Set(PARAM_INTEGER_COLUMNS, c.integers);
    Set(PARAM_NUMBER_MULTIPLIER, c.multiplier);
    // Always frame 15, the middle of each 0–30 segment.
    const RenderState s = Prepare(15);
    ASSERT_EQ(s.columns.size(), c.offsets.size()) << c.name;
    EXPECT_EQ(s.columnValues.size(), c.offsets.size()) << c.name;
    for (size_t i = 0; i < s.columns.size(); ++i) {
      EXPECT_NEAR(s.columns[i].rollOffset, c.offsets[i], c.tolerance) << c.name << " " << i;
      // The offset is always a fraction in [0, 1), whatever the sign or size of the roll.
      EXPECT_GE(s.columns[i].rollOffset, 0.0);
      EXPECT_LT(s.columns[i].rollOffset, 1.0);
      // Blur is the one-frame move times blurScale × 10. The bound grows with large moves: 1e-4 ×
      // 2e9 allows 2e5.
      EXPECT_NEAR(s.columns[i].blur, c.moves[i] * (s.blurScale * 10), c.tolerance * std::max(1.0, c.moves[i]))
          << c.name << " " << i;
    }
  }
  ExpectNothingHeld();
}

// In Text mode the keys come from layer markers. Each column value's blur is one frame's share of
// its delta, scaled by blurScale. No digit columns are built.
TEST_F(Preparation, TextModeEvaluatesTheKeysWithTheBlurScale) {
  Set(PARAM_MODE, MODE_TEXT);
  Set(PARAM_COLUMNS, 2);
  Set(PARAM_EASING, EASING_NONE);
  Set(PARAM_MOTION_BLUR_AMOUNT, 50);
  AddKey(0, u"AB");
  AddKey(30, u"CD");
  const RenderState s = Prepare(15);
  EXPECT_EQ(s.keyCount, 2);
  ASSERT_EQ(s.columnValues.size(), 2u);
  EXPECT_GT(s.blurScale, 0.0);
  EXPECT_NEAR(s.columnValues[0].blur, (1.0 / 30) * s.columnValues[0].delta * s.blurScale * 7.5, 1e-12);
  EXPECT_TRUE(s.columns.empty());  // the Text pass builds its own columns

  // Removing the markers removes every Text key. Preparation must then flag both noKeys and
  // nothingToRender.
  layer->markers.clear();
  const RenderState none = Prepare(15);
  EXPECT_TRUE(none.noKeys);
  EXPECT_TRUE(none.nothingToRender);
  ExpectNothingHeld();
}

// A missing world suite is thrown as A_Err_MISSING_SUITE rather than returned. The display-error
// flag and message are set, and the message is formatted once with the host's sprintf. No
// parameter is read, and no suite stays acquired.
TEST_F(Preparation, MissingWorldSuiteThrowsThirteenWithTheHostMessage) {
  host->suites().WithdrawAll(kPFWorldSuite);
  RenderState s;
  s.output = &output;
  PF_InData in = InData(0);
  PF_OutData o = host->MakeOutData();
  A_Err thrown = 0;
  try {
    PrepareRenderState(&in, &o, s, nullptr);
  } catch (A_Err e) {
    thrown = e;
  }
  EXPECT_EQ(thrown, A_Err_MISSING_SUITE);
  EXPECT_TRUE(o.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
  EXPECT_STREQ(o.return_msg, "Not able to acquire AEFX Suite.");
  EXPECT_EQ(host->faults().Calls("sprintf"), 1) << "written with the host's formatting utility";
  // The mode is still the default 0, which shows that preparation stopped before the parameters.
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(host->faults().Calls("checkout_param"), 0);
  EXPECT_EQ(host->suites().TotalOutstanding(), 0);
}

// A missing colour suite also throws. Only the exception type is checked, not its code.
TEST_F(Preparation, MissingColorSuiteThrowsBadCallbackParam) {
  host->suites().WithdrawAll(kPFColorParamSuite);
  RenderState s;
  s.output = &output;
  PF_InData in = InData(0);
  PF_OutData o = host->MakeOutData();
  EXPECT_THROW(PrepareRenderState(&in, &o, s, nullptr), A_Err);
  EXPECT_EQ(host->suites().TotalOutstanding(), 0);
}

// Injects error 60 into one named host call per case, with c.after setting when it strikes.
// Prepare expects that 60 to come back. Each case then checks which later stages still ran.
TEST_F(Preparation, HostErrorsAtEachStage) {
  Key(0, 0);
  Key(30, 300);
  AddKey(0, u"1");
  AddKey(30, u"2");
  Set(PARAM_MOTION_BLUR_SAMPLES, 16);
  const struct {
    const char* call;
    int after;
    int mode;
    bool checkouts;  // the parameters were read
    bool keys;       // the keys were evaluated
  } cases[] = {
      {"PF_GetPixelFormat", 0, MODE_NUMBERS, false, false},
      {"checkout_param", 5, MODE_NUMBERS, false, false},
      {"checkin_param", 140, MODE_NUMBERS, true, false},
      {"PF_GetFloatingPointColorFromColorDef", 0, MODE_TEXT, true, false},
      {"AEGP_GetLayerFlags", 0, MODE_TEXT, true, false},
      {"AEGP_GetCompFlags", 0, MODE_NUMBERS, true, false},
      {"AEGP_GetNewLayerStream", 0, MODE_TEXT, true, true},
      {"AEGP_GetNewStreamValue", 2, MODE_NUMBERS, true, true},
  };
  for (const auto& c : cases) {
    Set(PARAM_MODE, c.mode);
    // Key reading is seen through a different call in each mode: the keyframe count in Numbers, a
    // new layer stream in Text.
    const char* keyCall = c.mode == MODE_NUMBERS ? "AEGP_GetStreamNumKFs" : "AEGP_GetNewLayerStream";
    // The fault log adds up across the loop, so the counts taken here isolate this case's calls.
    const int checkins = host->faults().Calls("checkin_param");
    const int keyReads = host->faults().Calls(keyCall);
    host->faults().Fail(c.call, 60, c.after, 1);
    const RenderState s = Prepare(15, 60);
    // Every parameter is handed back, whatever failed.
    EXPECT_EQ(host->faults().Calls("checkin_param") - checkins, PARAM_COUNT - 3) << c.call;
    // A state that was never filled keeps the default mode, so mode matches exactly when the
    // parameters were read.
    EXPECT_EQ(s.mode == c.mode, c.checkouts) << c.call;
    EXPECT_EQ(s.blurSamples, c.keys ? 16 : 1) << c.call;  // an error before the switches turns blur off
    // Keys are read only when the fault strikes after the motion-blur switches.
    EXPECT_EQ(host->faults().Calls(keyCall) > keyReads, c.keys) << c.call;
    EXPECT_TRUE(s.columns.empty()) << c.call;
    if (c.mode == MODE_TEXT) {
      EXPECT_TRUE(s.columnValues.empty()) << c.call;
    }
    ExpectNothingHeld(c.call);
    // Clears the injected fault and its counts before the next case.
    host->faults().Clear();
  }
}

}  // namespace
