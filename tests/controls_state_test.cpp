// Which controls the update shows, hides, enables and disables, read back from the stand-in
// host's dynamic stream flags and parameter UI flags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "host_fixture.h"

namespace {

// Each test applies the effect, sets parameters with Set, runs the UI update, and then reads the
// flags the update left on each stream.
class ControlsState : public HostFixture {
 protected:
  ControlsState() : HostFixture({.applied = true}) {}

  PF_Err Update() { return host->UpdateParamsUI(*instance); }

  // Checks only the parameter's own hidden flag; Visible also takes its enclosing groups into
  // account.
  bool HiddenFlag(A_long index) const {
    return instance->streams[static_cast<size_t>(index)].dynamicFlags & AEGP_DynStreamFlag_HIDDEN;
  }
  // Shown in the panel: neither the parameter nor a group around it is hidden.
  bool Visible(A_long index) const {
    std::vector<A_long> open;
    for (A_long i = 1; i <= index; ++i) {
      const PF_ParamType t = instance->streams[static_cast<size_t>(i)].def.param_type;
      if (t == PF_Param_GROUP_END && i < index) open.pop_back();
      if (t == PF_Param_GROUP_START && i < index) open.push_back(i);
    }
    if (HiddenFlag(index)) return false;
    for (A_long g : open)
      if (HiddenFlag(g)) return false;
    return true;
  }
  // Reads the disabled bit from the parameter's UI flags, not from the dynamic stream flags.
  bool Disabled(A_long index) const {
    return instance->streams[static_cast<size_t>(index)].def.ui_flags & PF_PUI_DISABLED;
  }
  // Returns the parameter definition's flags, which the easing settings test reads for the
  // collapse and skip-reveal bits.
  A_long Flags(A_long index) const { return instance->streams[static_cast<size_t>(index)].def.flags; }
};

// The table shows that stagger appears once there are two or more columns in all, so 1+0 hides it
// while 3+0 and 1+1 show it. The integer symbol is enabled at four integer columns but not at
// three. The decimal symbol is enabled with any decimal column.
TEST_F(ControlsState, NumbersModeColumnsDecideStaggerAndSymbols) {
  struct Case {
    int integer, decimal;
    bool staggerShown, integerSymbolEnabled, decimalSymbolEnabled;
  };
  const Case cases[] = {{1, 0, false, false, false}, {3, 0, true, false, false}, {4, 2, true, true, true},
                        {1, 1, true, false, true},  {4, 0, true, true, false}};
  for (const Case& c : cases) {
    Set(PARAM_MODE, MODE_NUMBERS);
    Set(PARAM_INTEGER_COLUMNS, c.integer);
    Set(PARAM_DECIMAL_COLUMNS, c.decimal);
    ASSERT_EQ(Update(), PF_Err_NONE);
    SCOPED_TRACE(testing::Message() << c.integer << " integer, " << c.decimal << " decimal columns");
    EXPECT_EQ(Visible(PARAM_NUMBER_STAGGER), c.staggerShown);
    EXPECT_EQ(!Disabled(PARAM_INTEGER_SYMBOL), c.integerSymbolEnabled);
    EXPECT_EQ(!Disabled(PARAM_DECIMAL_SYMBOL), c.decimalSymbolEnabled);
  }
}

// For each mode, that mode's own rows and the fixed always-shown and always-hidden sets are all
// checked. The note and cache rows must stay disabled whatever the mode.
TEST_F(ControlsState, ModesShowTheirGroups) {
  struct Case {
    Mode mode;
    std::set<A_long> shown, hidden;
  };
  const std::set<A_long> alwaysHidden = {PARAM_DEBUG_GROUP,  PARAM_DEBUG_VIEW,        PARAM_TIMER_GROUP,
                                         PARAM_TIMER_TIME,   PARAM_FEATHERING,        PARAM_MSAA,
                                         PARAM_INITIALISED,  PARAM_SOURCE_TEXT_LAYER, PARAM_NOTE_CHARACTER_MODE,
                                         PARAM_NOTE_TEXT_LAYER, PARAM_DECIMALS_GROUP, PARAM_ANIMATION_MULTIPLIER};
  const std::set<A_long> alwaysShown = {PARAM_ABOUT_GROUP, PARAM_MODE, PARAM_POSITION, PARAM_TRACKING,
                                        PARAM_MOTION_BLUR_AMOUNT, PARAM_WARNING_SIZE, PARAM_CREATE_TEXTURE};
  const Case cases[] = {
      {MODE_NUMBERS,
       {PARAM_NUMBER, PARAM_INTEGER_COLUMNS, PARAM_SEPARATORS_GROUP, PARAM_RESET_NUMBERS, PARAM_SOURCE_TEXTURE},
       {PARAM_CHARACTERS_GROUP, PARAM_COLUMNS, PARAM_ANIMATION_GROUP, PARAM_ADD_TEXT_KEY, PARAM_DUPLICATE_KEY,
        PARAM_SOURCE_TEXTURE_GLYPH}},
      {MODE_TEXT,
       {PARAM_COLUMNS, PARAM_INCLUDE_NUMBERS, PARAM_ADD_TEXT_KEY, PARAM_DUPLICATE_KEY, PARAM_EASING,
        PARAM_SOURCE_TEXTURE},
       {PARAM_NUMBER, PARAM_NUMBERS_GROUP, PARAM_GLYPHS_TOTAL, PARAM_SOURCE_TEXTURE_GLYPH}},
      {MODE_GLYPHS,
       {PARAM_COLUMNS, PARAM_GLYPHS_TOTAL, PARAM_ADD_TEXT_KEY, PARAM_SOURCE_TEXTURE_GLYPH},
       {PARAM_NUMBER, PARAM_INCLUDED_GROUP, PARAM_INCLUDE_UPPERCASE, PARAM_SOURCE_TEXTURE}},
  };
  for (const Case& c : cases) {
    Set(PARAM_MODE, c.mode);
    ASSERT_EQ(Update(), PF_Err_NONE);
    for (A_long i : c.shown) EXPECT_TRUE(Visible(i)) << "mode " << c.mode << " param " << i;
    for (A_long i : alwaysShown) EXPECT_TRUE(Visible(i)) << "mode " << c.mode << " param " << i;
    for (A_long i : c.hidden) EXPECT_FALSE(Visible(i)) << "mode " << c.mode << " param " << i;
    for (A_long i : alwaysHidden) EXPECT_FALSE(Visible(i)) << "mode " << c.mode << " param " << i;
    for (A_long i : {PARAM_NOTE_CHARACTER_MODE, PARAM_NOTE_TEXT_LAYER, PARAM_NOTE_TEXTURE_REQUIRED,
                     PARAM_NOTE_PRESS_CREATE, PARAM_NOTE_TEXTURE_COLLAPSED, PARAM_NOTE_CORRECT_BEHAVIOUR,
                     PARAM_SOURCE_TEXT_CACHE})
      EXPECT_TRUE(Disabled(i)) << i;
  }
  // The updates run above must leave no undo steps behind.
  EXPECT_TRUE(host->undo().steps().empty()) << "showing and hiding is not undoable";
}

// In text mode the easing settings start disabled, except the power factor. Each of these five
// rows must carry both the collapse and the skip-reveal flags.
TEST_F(ControlsState, TextModeDefaults) {
  Set(PARAM_MODE, MODE_TEXT);
  ASSERT_EQ(Update(), PF_Err_NONE);
  EXPECT_TRUE(Disabled(PARAM_ORDER_MODIFIER));
  EXPECT_FALSE(Visible(PARAM_ORDER_SEED));
  EXPECT_FALSE(Disabled(PARAM_POW_FACTOR));
  for (A_long i : {PARAM_OVERSHOOT, PARAM_PERIOD, PARAM_AMPLITUDE}) EXPECT_TRUE(Disabled(i)) << i;
  for (A_long i : {PARAM_RANDOMIZE_EACH_COLUMN, PARAM_RANDOM_SEED, PARAM_MINIMUM_SPINS, PARAM_IGNORE_IDENTICAL_KEYS,
                   PARAM_GLYPHS_TOTAL, PARAM_PREVIEW_OFFSET})
    EXPECT_FALSE(Visible(i)) << i;
  for (A_long i : {PARAM_ORDER_MODIFIER, PARAM_POW_FACTOR, PARAM_OVERSHOOT, PARAM_PERIOD, PARAM_AMPLITUDE})
    EXPECT_EQ(Flags(i) & (PF_ParamFlag_COLLAPSE_TWIRLY | PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN),
              PF_ParamFlag_COLLAPSE_TWIRLY | PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN)
        << i;

  // Turning on these three switches together must reveal all five rows that were hidden above.
  Set(PARAM_RANDOMIZE_POSITIONS, 1);
  Set(PARAM_FORCE_MINIMUM_SPINS, 1);
  Set(PARAM_PREVIEW_TEXTURE, 1);
  ASSERT_EQ(Update(), PF_Err_NONE);
  for (A_long i : {PARAM_RANDOMIZE_EACH_COLUMN, PARAM_RANDOM_SEED, PARAM_MINIMUM_SPINS, PARAM_IGNORE_IDENTICAL_KEYS,
                   PARAM_PREVIEW_OFFSET})
    EXPECT_TRUE(Visible(i)) << i;
}

// A stagger of zero disables the order control. A NaN stagger is treated like a non-zero one. The
// seed appears only when the order is random and the order control is enabled.
TEST_F(ControlsState, StaggerAndOrderDecideTheOrderControls) {
  struct Case {
    double stagger;
    OrderModifier order;
    bool orderEnabled, seedShown;
  };
  const Case cases[] = {{0.0, ORDER_RANDOM, false, false},
                        {0.5, ORDER_REVERSE, true, false},
                        {0.5, ORDER_RANDOM, true, true},
                        {std::numeric_limits<double>::quiet_NaN(), ORDER_RANDOM, true, true}};
  for (const Case& c : cases) {
    Set(PARAM_MODE, MODE_GLYPHS);
    Set(PARAM_STAGGER, c.stagger);
    Set(PARAM_ORDER_MODIFIER, c.order);
    ASSERT_EQ(Update(), PF_Err_NONE);
    EXPECT_EQ(!Disabled(PARAM_ORDER_MODIFIER), c.orderEnabled) << c.stagger << " " << c.order;
    EXPECT_EQ(Visible(PARAM_ORDER_SEED), c.seedShown) << c.stagger << " " << c.order;
  }
}

// Each curve must enable only its own settings, and curves with no settings must leave all four
// disabled.
TEST_F(ControlsState, EasingEnablesItsOwnSettings) {
  struct Case {
    EasingCurve easing;
    std::set<A_long> enabled;
  };
  const Case cases[] = {{EASING_NONE, {}},          {EASING_POW, {PARAM_POW_FACTOR}}, {EASING_EXPO, {}},
                        {EASING_QUINT, {}},         {EASING_QUART, {}},              {EASING_SINE, {}},
                        {EASING_BOUNCE, {}},        {EASING_BACK, {PARAM_OVERSHOOT}},
                        {EASING_ELASTIC, {PARAM_PERIOD, PARAM_AMPLITUDE}}};
  for (const Case& c : cases) {
    Set(PARAM_MODE, MODE_TEXT);
    Set(PARAM_EASING, c.easing);
    ASSERT_EQ(Update(), PF_Err_NONE);
    for (A_long i : {PARAM_POW_FACTOR, PARAM_OVERSHOOT, PARAM_PERIOD, PARAM_AMPLITUDE})
      EXPECT_EQ(!Disabled(i), c.enabled.count(i) == 1) << "easing " << c.easing << " param " << i;
  }
}

// Silencing warnings hides the warning size in every mode. With the texture preview on, the
// preview offset shows in text and glyphs modes but not in numbers mode.
TEST_F(ControlsState, WarningSizeAndPreviewOffset) {
  for (Mode mode : {MODE_NUMBERS, MODE_TEXT, MODE_GLYPHS}) {
    Set(PARAM_MODE, mode);
    Set(PARAM_SILENCE_WARNINGS, 1);
    Set(PARAM_PREVIEW_TEXTURE, 1);
    ASSERT_EQ(Update(), PF_Err_NONE);
    EXPECT_FALSE(Visible(PARAM_WARNING_SIZE)) << mode;
    EXPECT_EQ(Visible(PARAM_PREVIEW_OFFSET), mode != MODE_NUMBERS) << mode;
    // Its own flag, not only its group's: the group around it may be shown again on its own.
    EXPECT_EQ(HiddenFlag(PARAM_PREVIEW_OFFSET), mode == MODE_NUMBERS) << mode;
    Set(PARAM_SILENCE_WARNINGS, 0);
    ASSERT_EQ(Update(), PF_Err_NONE);
    EXPECT_TRUE(Visible(PARAM_WARNING_SIZE)) << mode;
  }
}

// With no texture chosen, the required notes show. Choosing a texture hides every note.
TEST_F(ControlsState, TextureMessagesFollowTheModesTextureLayer) {
  hostsim::Layer& textureLayer = AddTextureLayer();
  const auto required = [&] { return Visible(PARAM_NOTE_TEXTURE_REQUIRED) && Visible(PARAM_NOTE_PRESS_CREATE); };
  const auto collapsed = [&] { return Visible(PARAM_NOTE_TEXTURE_COLLAPSED) && Visible(PARAM_NOTE_CORRECT_BEHAVIOUR); };
  const auto noneShown = [&] {
    return !Visible(PARAM_NOTE_TEXTURE_REQUIRED) && !Visible(PARAM_NOTE_PRESS_CREATE) &&
           !Visible(PARAM_NOTE_TEXTURE_COLLAPSED) && !Visible(PARAM_NOTE_CORRECT_BEHAVIOUR);
  };

  ASSERT_EQ(Update(), PF_Err_NONE);
  EXPECT_TRUE(required());
  EXPECT_FALSE(Visible(PARAM_NOTE_TEXTURE_COLLAPSED));

  Set(PARAM_SOURCE_TEXTURE, textureLayer.id);
  ASSERT_EQ(Update(), PF_Err_NONE);
  EXPECT_TRUE(noneShown());

  // Glyphs mode reads its own parameter, whatever Source Texture holds.
  Set(PARAM_MODE, MODE_GLYPHS);
  // Glyphs mode reads its own texture parameter, which is still empty here, so the required notes
  // come back.
  ASSERT_EQ(Update(), PF_Err_NONE);
  EXPECT_TRUE(required());
  EXPECT_FALSE(Visible(PARAM_NOTE_TEXTURE_COLLAPSED));

  Set(PARAM_SOURCE_TEXTURE_GLYPH, textureLayer.id);
  // Setting the collapse flag on the chosen layer swaps the required notes for the collapsed ones,
  // and clearing the flag hides every note again.
  textureLayer.flags |= AEGP_LayerFlag_COLLAPSE;
  ASSERT_EQ(Update(), PF_Err_NONE);
  EXPECT_FALSE(Visible(PARAM_NOTE_TEXTURE_REQUIRED));
  EXPECT_TRUE(collapsed());

  textureLayer.flags &= ~AEGP_LayerFlag_COLLAPSE;
  ASSERT_EQ(Update(), PF_Err_NONE);
  EXPECT_TRUE(noneShown());
}

// Each case first sets the rows' visibility, then flips the layer's collapse switch and makes one
// layer read fail. The update must return that failure and leave both rows exactly as they were.
TEST_F(ControlsState, CollapsedRowsKeepTheirVisibilityWhenTheLayerCannotBeRead) {
  hostsim::Layer& textureLayer = AddTextureLayer();
  Set(PARAM_SOURCE_TEXTURE, textureLayer.id);

  // The switch flips between the two updates, so rows recomputed from anything would change.
  struct Case {
    const char* failingCall;
    bool shownBefore;
  };
  const Case cases[] = {{"AEGP_GetLayerFromLayerID", true},
                        {"AEGP_GetLayerFromLayerID", false},
                        {"AEGP_GetLayerFlags", true},
                        {"AEGP_GetLayerFlags", false}};
  const auto setCollapse = [&](bool on) {
    if (on)
      textureLayer.flags |= AEGP_LayerFlag_COLLAPSE;
    else
      textureLayer.flags &= ~AEGP_LayerFlag_COLLAPSE;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.failingCall << " fails, rows " << (c.shownBefore ? "shown" : "hidden"));
    host->faults().Clear();
    setCollapse(c.shownBefore);
    ASSERT_EQ(Update(), PF_Err_NONE);
    ASSERT_EQ(Visible(PARAM_NOTE_TEXTURE_COLLAPSED), c.shownBefore);

    setCollapse(!c.shownBefore);
    host->faults().Fail(c.failingCall, A_Err_GENERIC);
    EXPECT_EQ(Update(), A_Err_GENERIC);
    EXPECT_EQ(Visible(PARAM_NOTE_TEXTURE_COLLAPSED), c.shownBefore);
    EXPECT_EQ(Visible(PARAM_NOTE_CORRECT_BEHAVIOUR), c.shownBefore);
  }
}

// Without an effect reference the update returns the failure. It must leave every parameter
// unhidden, make no parameter UI update, and hold no suite.
TEST_F(ControlsState, NoEffectReferenceChangesNothing) {
  host->faults().Fail("AEGP_GetNewEffectForEffect", A_Err_GENERIC);
  Set(PARAM_MODE, MODE_TEXT);
  EXPECT_EQ(Update(), A_Err_GENERIC);
  for (A_long i = 1; i < PARAM_COUNT; ++i) ASSERT_FALSE(HiddenFlag(i)) << i;
  EXPECT_EQ(host->faults().Calls("PF_UpdateParamUI"), 0);
  EXPECT_EQ(host->suites().TotalOutstanding(), 0);
}

// The fault value 4 lets four stream flag calls through, so exactly the first four debug group
// rows end up hidden. No later row is hidden and no parameter UI update is made. The effect
// reference is still disposed once, with no effect or stream left alive.
TEST_F(ControlsState, FirstErrorStopsLaterCallsAndTheReferenceIsDisposed) {
  // The debug group's hides come first; failing the fifth skips every later hide and the copies.
  host->faults().Fail("AEGP_SetDynamicStreamFlag", A_Err_PARAMETER, 4);
  Set(PARAM_MODE, MODE_TEXT);
  EXPECT_EQ(Update(), A_Err_PARAMETER);
  for (A_long i = PARAM_DEBUG_GROUP; i < PARAM_DEBUG_GROUP + 4; ++i) EXPECT_TRUE(HiddenFlag(i)) << i;
  EXPECT_FALSE(HiddenFlag(PARAM_DEBUG_GROUP + 4));
  EXPECT_FALSE(HiddenFlag(PARAM_NUMBERS_GROUP));
  EXPECT_EQ(host->faults().Calls("PF_UpdateParamUI"), 0);
  EXPECT_EQ(host->faults().Calls("AEGP_DisposeEffect"), 1);
  EXPECT_EQ(host->aegp().effects.Live(), 0u);
  EXPECT_EQ(host->aegp().streams.Live(), 0u);

  // A failing dispose is the result only when nothing failed before.
  host->faults().Clear();
  // With no earlier failure, the dispose failure becomes the update's result.
  host->faults().Fail("AEGP_DisposeEffect", A_Err_STRUCT);
  EXPECT_EQ(Update(), A_Err_STRUCT);
}

// Without the param utils suite the update returns PF_Err_BAD_CALLBACK_PARAM, leaving no effect
// reference alive and no suite acquired.
TEST_F(ControlsState, MissingParamUtilsSuiteReturns516) {
  host->suites().WithdrawAll("PF Param Utils Suite");
  EXPECT_EQ(Update(), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host->aegp().effects.Live(), 0u);
  EXPECT_EQ(host->suites().TotalOutstanding(), 0);
}

}  // namespace
