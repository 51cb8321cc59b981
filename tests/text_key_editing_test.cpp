// Add Text Key and Duplicate Key on the effect's layer in the stand-in host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host_fixture.h"

namespace {

class TextKeyEditing : public HostFixture {
 protected:
  // Default frame and texture sizes, with the effect applied.
  TextKeyEditing() : HostFixture({.applied = true}) {}
  // This writes the stream value directly, so changing the mode starts no host command of its own.
  void SetMode(Mode mode) { instance->streams[PARAM_MODE].value = hostsim::StreamValue::One(mode); }
  PF_Err Click(A_long button, double seconds) {
    comp->time = seconds;
    return host->ClickButton(*instance, button);
  }
  // Times are rounded to thousandths, so a time that comes back as 1.0000001 still compares equal
  // to 1.0.
  std::vector<std::pair<double, std::u16string>> Keys() const {
    std::vector<std::pair<double, std::u16string>> keys;
    for (const auto& m : layer->markers) keys.emplace_back(std::round(m.time * 1000) / 1000, m.comment);
    return keys;
  }
  // The command is one undo step, and each key it wrote is a change inside that step.
  void ExpectOneStep(const char* name, int keysWritten) {
    ASSERT_EQ(host->undo().steps().size(), 1u);
    EXPECT_EQ(host->undo().steps()[0].name, name);
    const auto& changes = host->undo().steps()[0].changes;
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "Change Marker"), keysWritten) << name;
    EXPECT_EQ(host->undo().openGroups(), 0);
    EXPECT_EQ(host->aegp().streams.Live(), 0u);
    EXPECT_EQ(host->aegp().markers.Live(), 0u);
    EXPECT_EQ(host->aegp().memory.Live(), 0u);
  }
  using Keyed = std::vector<std::pair<double, std::u16string>>;
};

// On a layer without keys, Add Text Key writes two keys, at the current time and one second later,
// holding the mode's sample texts. On a layer that already has keys it writes one key at the
// current time, replacing any key already there.
TEST_F(TextKeyEditing, AddTextKeyGivesAnEmptyLayerThePairAndOtherwiseOneKey) {
  struct Case {
    Mode mode;
    Keyed existing;
    Keyed expected;
    int written;
  };
  const Case cases[] = {
      {MODE_TEXT, {}, {{1.0, u"Nbr"}, {2.0, u"Ani"}}, 2},
      {MODE_GLYPHS, {}, {{1.0, u"012"}, {2.0, u"345"}}, 2},
      {MODE_NUMBERS, {}, {{1.0, u"Nbr"}, {2.0, u"Ani"}}, 2},
      {MODE_TEXT, {{3.0, u"Hello"}}, {{1.0, u"Nbr"}, {3.0, u"Hello"}}, 1},
      {MODE_GLYPHS, {{0.0, u"9"}}, {{0.0, u"9"}, {1.0, u"012"}}, 1},
      // A key already at the current time takes the new text.
      {MODE_TEXT, {{1.0, u"Old"}}, {{1.0, u"Nbr"}}, 1},
  };
  for (const Case& c : cases) {
    // Set-up runs again for each case, so every case starts on a fresh layer and an empty undo
    // history.
    SetUp();
    SetMode(c.mode);
    for (const auto& [t, text] : c.existing) layer->AddMarker(t, text);
    ASSERT_EQ(Click(PARAM_ADD_TEXT_KEY, 1.0), PF_Err_NONE);
    EXPECT_EQ(Keys(), c.expected) << "mode " << c.mode << ", " << c.existing.size() << " keys";
    // Every key on a layer that started empty must be a navigation marker. Layers with one
    // existing key are not checked.
    for (const auto& m : layer->markers) EXPECT_TRUE(m.navigation || c.existing.size() == 1);
    ExpectOneStep("Add Numbrell Markers", c.written);
  }
}

// Duplicate Key copies the nearest key's text to the current time, and a tie goes to the earlier
// key. At 3.0, "two" at 2.0 and "four" at 4.0 are equally near, so "two" is copied. At 0.0 the
// nearest key is at 2.0.
TEST_F(TextKeyEditing, DuplicateKeyCopiesTheNearestText) {
  struct Case {
    double now;
    Keyed expected;
  };
  const Case cases[] = {
      {3.0, {{2.0, u"two"}, {3.0, u"two"}, {4.0, u"four"}}},   // equally near: the earlier key
      {3.5, {{2.0, u"two"}, {3.5, u"four"}, {4.0, u"four"}}},
      {4.0, {{2.0, u"two"}, {4.0, u"four"}}},                  // a key exactly here is written again
      {0.0, {{0.0, u"two"}, {2.0, u"two"}, {4.0, u"four"}}},
  };
  for (const Case& c : cases) {
    SetUp();
    layer->AddMarker(2.0, u"two");
    layer->AddMarker(4.0, u"four");
    ASSERT_EQ(Click(PARAM_DUPLICATE_KEY, c.now), PF_Err_NONE);
    EXPECT_EQ(Keys(), c.expected) << c.now;
    ExpectOneStep("Duplicate Numbrell Marker", 1);
  }
}

TEST_F(TextKeyEditing, DuplicateKeyKeepsEveryCodeUnit) {
  // A two-unit euro sign plus a surrogate pair, a space and a letter, so a lost or halved code
  // unit changes the comment.
  const std::u16string text = u"\u20AC\U0001F600 x";
  layer->AddMarker(2.0, text);
  ASSERT_EQ(Click(PARAM_DUPLICATE_KEY, 5.0), PF_Err_NONE);
  ASSERT_EQ(layer->markers.size(), 2u);
  EXPECT_EQ(layer->markers[1].comment, text);
  EXPECT_TRUE(layer->markers[1].navigation);
}

// With no keys there is nothing to copy, yet the command still leaves its one undo step, with no
// changes in it.
TEST_F(TextKeyEditing, DuplicateKeyWithoutKeysWritesNothing) {
  ASSERT_EQ(Click(PARAM_DUPLICATE_KEY, 1.0), PF_Err_NONE);
  EXPECT_TRUE(layer->markers.empty());
  ExpectOneStep("Duplicate Numbrell Marker", 0);
}

// Whichever call fails, its error is returned, the undo group is ended exactly once, and every
// stream, marker, memory and effect handle is released.
TEST_F(TextKeyEditing, AFailingCallStopsTheRestReleasesAndEndsTheGroup) {
  struct Case {
    A_long button;
    const char* call;
  };
  const Case cases[] = {{PARAM_ADD_TEXT_KEY, "AEGP_SetKeyframeValue"}, {PARAM_ADD_TEXT_KEY, "AEGP_SetMarkerString"},
                        {PARAM_ADD_TEXT_KEY, "AEGP_GetNewStreamValue"}, {PARAM_DUPLICATE_KEY, "AEGP_GetMarkerString"},
                        {PARAM_DUPLICATE_KEY, "AEGP_SetKeyframeValue"}, {PARAM_DUPLICATE_KEY, "AEGP_GetMemHandleSize"}};
  for (const Case& c : cases) {
    SetUp();
    layer->AddMarker(2.0, u"two");
    host->faults().Fail(c.call, A_Err_PARAMETER);
    EXPECT_EQ(Click(c.button, 1.0), A_Err_PARAMETER) << c.call;
    EXPECT_EQ(host->undo().openGroups(), 0) << c.call;
    EXPECT_EQ(host->faults().Calls("AEGP_EndUndoGroup"), 1) << c.call;
    EXPECT_EQ(host->aegp().streams.Live(), 0u) << c.call;
    EXPECT_EQ(host->aegp().markers.Live(), 0u) << c.call;
    EXPECT_EQ(host->aegp().memory.Live(), 0u) << c.call;
    EXPECT_EQ(host->aegp().effects.Live(), 0u) << c.call;
  }
}

TEST_F(TextKeyEditing, AMissingSuiteIsMetOnFirstUseAndReleasesWhatWasObtained) {
  struct Case {
    A_long button;
    const char* suite;
    // That this call ran exactly once shows the missing suite was first needed right after it.
    const char* lastCall;  // a host call made before the suite is first needed
  };
  const Case cases[] = {{PARAM_ADD_TEXT_KEY, "AEGP Marker Suite", "AEGP_InsertKeyframe"},
                        {PARAM_DUPLICATE_KEY, "AEGP Marker Suite", "AEGP_GetNewKeyframeValue"},
                        // The text handle is asked for only once it can be freed.
                        {PARAM_DUPLICATE_KEY, "AEGP Memory Suite", "AEGP_GetNewKeyframeValue"},
                        {PARAM_MODE, "AEGP Marker Suite", "AEGP_InsertKeyframe"}};
  for (const Case& c : cases) {
    SetUp();
    if (c.button != PARAM_MODE) layer->AddMarker(2.0, u"two");
    SetMode(MODE_TEXT);
    host->suites().WithdrawAll(c.suite);
    comp->time = 1.0;
    const PF_Err err = c.button == PARAM_MODE
                           ? host->ChangeParam(*instance, PARAM_MODE, hostsim::StreamValue::One(MODE_TEXT))
                           : host->ClickButton(*instance, c.button);
    EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM) << c.suite << " " << c.lastCall;
    EXPECT_EQ(host->faults().Calls(c.lastCall), 1) << c.suite << " " << c.lastCall;
    EXPECT_EQ(host->aegp().streams.Live(), 0u) << c.suite << " " << c.lastCall;
    EXPECT_EQ(host->aegp().markers.Live(), 0u) << c.suite << " " << c.lastCall;
    EXPECT_EQ(host->aegp().effects.Live(), 0u) << c.suite << " " << c.lastCall;
    EXPECT_EQ(host->aegp().memory.Live(), 0u) << c.suite << " " << c.lastCall;
    // Every suite acquired before the failure must have been released.
    EXPECT_EQ(host->suites().TotalOutstanding(), 0) << c.suite << " " << c.lastCall;
    EXPECT_EQ(host->undo().openGroups(), 0) << c.suite << " " << c.lastCall;
  }
}

}  // namespace
