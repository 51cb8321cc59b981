// Buttons and the Mode popup, clicked in the stand-in host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "effect/process_objects.h"
#include "effect/user_commands.h"
#include "host_fixture.h"
#include "hostsim/scripting/script_engine.h"
#include "tests/platform/comma_locale.h"
#include "tests/platform/page_recorder.h"

namespace {

// Copies `text`, replaces every `from` in the copy through ReplaceAll and returns it, so a script
// template passed in is never changed; tests use it to put the expected values where the templates
// hold XXXX or YYYY.
std::string Filled(std::string text, const std::string& from, const std::string& to) {
  ReplaceAll(text, from, to);
  return text;
}

// Fixture that clicks the effect's controls in the host with the instance already applied; tests
// that loop over cases call SetUp() again at the top of each case so the undo history, recorded
// scripts, pages and faults of one case do not reach the next.
class UserCommands : public HostFixture {
 protected:
  UserCommands() : HostFixture({.applied = true}) {}
  // Returns the error the click ends with, so tests can compare it with PF_Err_NONE or with the
  // error a fault was set to inject.
  PF_Err Click(A_long index) { return host->ClickButton(*instance, index); }
  // Goes through ChangeParam like a user edit, so the change gets its own "Change Mode" undo step
  // ahead of whatever the effect does in response.
  PF_Err SetMode(Mode mode) { return host->ChangeParam(*instance, PARAM_MODE, hostsim::StreamValue::One(mode)); }
  std::vector<std::string> UndoNames() const {
    std::vector<std::string> names;
    for (const auto& step : host->undo().steps()) names.push_back(step.name);
    return names;
  }
  // Marker comments in the layer's marker order, used to check which keys a mode change added.
  std::vector<std::u16string> Keys() const {
    std::vector<std::u16string> texts;
    for (const auto& m : layer->markers) texts.push_back(m.comment);
    return texts;
  }
  // The value of Source Text Cache as the effect reads it.
  double CacheValue() {
    // Reading through a parameter array at the instance's current time makes the host evaluate an
    // enabled expression, so the value follows marker edits made after the expression was set.
    hostsim::ParamArray params(*instance, host->CurrentTime(*instance));
    return params[PARAM_SOURCE_TEXT_CACHE].u.fs_d.value;
  }
  // Every effect, stream, marker and memory handle a command obtained must have been disposed of,
  // and every suite it acquired released; each case calls this at its end.
  void ExpectNoLeaks() {
    EXPECT_EQ(host->aegp().effects.Live(), 0u);
    EXPECT_EQ(host->aegp().streams.Live(), 0u);
    EXPECT_EQ(host->aegp().markers.Live(), 0u);
    EXPECT_EQ(host->aegp().memory.Live(), 0u);
    EXPECT_EQ(host->suites().TotalOutstanding(), 0);
  }
};

// The cases pin down the rules: "XX" with X to XX gives XXXX, so replaced text is never scanned
// again (or it would grow forever); eight X with XXXX to XXXXX gives ten, one extra per match;
// text without a match, or empty text, comes back unchanged.
TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanning) {
  struct Case {
    const char *text, *from, *to, *expected;
  };
  const Case cases[] = {{"aXXXXb", "XXXX", "10", "a10b"},         {"XXXX XXXX", "XXXX", "Y", "Y Y"},
                        {"XX", "X", "XX", "XXXX"},                {"abc", "XXXX", "1", "abc"},
                        {"XXXXXXXX", "XXXX", "XXXXX", "XXXXXXXXXX"}, {"", "X", "1", ""}};
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceAll(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

// Opening a page leaves the undo history empty and must still release the effect reference and the
// suites.
TEST_F(UserCommands, WebButtonsOpenTheirPages) {
  struct Case {
    A_long button;
    const char* address;
  };
  for (const Case c : {Case{PARAM_PRODUCT_PAGE, kProductPageAddress}, Case{PARAM_FREE_PLUGINS, kFreePluginsAddress},
                       Case{PARAM_GET_SUPPORT, kSupportPageAddress}}) {
    SetUp();
    const PageRecorder pages;
    EXPECT_EQ(Click(c.button), PF_Err_NONE);
    EXPECT_EQ(pages.Opened(*host), std::vector<std::string>{c.address});
    EXPECT_TRUE(host->undo().steps().empty());
    ExpectNoLeaks();
  }
}

// Once the effect reference is refused, the click returns that same error and goes no further, so
// no page opens.
TEST_F(UserCommands, WithoutAnEffectReferenceNothingHappens) {
  host->faults().Fail("AEGP_GetNewEffectForEffect", A_Err_GENERIC, 0, 1);
  EXPECT_EQ(Click(PARAM_PRODUCT_PAGE), A_Err_GENERIC);
  EXPECT_TRUE(host->openedPages().empty());
}

// A click on a parameter that is not a button still obtains the effect and disposes of it, one
// call each, and starts no undo group, script or page.
TEST_F(UserCommands, OtherParametersOnlyObtainAndDisposeTheEffect) {
  EXPECT_EQ(Click(PARAM_NUMBER), PF_Err_NONE);
  EXPECT_EQ(host->faults().Calls("AEGP_GetNewEffectForEffect"), host->faults().Calls("AEGP_DisposeEffect"));
  EXPECT_EQ(host->faults().Calls("AEGP_StartUndoGroup"), 0);
  EXPECT_TRUE(host->openedPages().empty());
  EXPECT_TRUE(host->executedScripts().empty());
  EXPECT_TRUE(host->undo().steps().empty());
  ExpectNoLeaks();
}

TEST_F(UserCommands, CreateRunsTheModesTextureScript) {
  struct Case {
    Mode mode;
    double glyphs;
    std::string script;
  };
  // Text and Numbers run the same script as it stands; Glyphs fills in the glyph total, and the
  // cases show 10 stays 10, 1 stays 1 and 99 becomes 62.
  const Case cases[] = {{MODE_NUMBERS, 10, TextTextureScript},
                        {MODE_TEXT, 10, TextTextureScript},
                        {MODE_GLYPHS, 10, Filled(GlyphTextureScript, "XXXX", "10")},
                        {MODE_GLYPHS, 99, Filled(GlyphTextureScript, "XXXX", "62")},
                        {MODE_GLYPHS, 1, Filled(GlyphTextureScript, "XXXX", "1")}};
  for (const Case& c : cases) {
    SetUp();
    Set(PARAM_MODE, c.mode);
    Set(PARAM_GLYPHS_TOTAL, c.glyphs);
    EXPECT_EQ(Click(PARAM_CREATE_TEXTURE), PF_Err_NONE);
    ASSERT_EQ(host->executedScripts().size(), 1u);
    EXPECT_TRUE(host->executedScripts()[0] == c.script) << "mode " << c.mode << " glyphs " << c.glyphs;
    // Running the script is not the same as building the texture: the script leaves exactly one
    // task pending for the host.
    EXPECT_EQ(host->scripting().pendingTasks(), 1u) << "the script defers its work";
    ExpectNoLeaks();
  }
}

// The Source Texture stays 0 after the click; only when the host runs its one idle task does a new
// layer named Numbrell_Texture appear at index 0, and its id goes into Source Texture.
TEST_F(UserCommands, CreateBuildsTheTextureOnceTheHostIsIdle) {
  host->project().activeItem = comp;
  layer->selected = true;
  instance->selected = true;
  ASSERT_EQ(Click(PARAM_CREATE_TEXTURE), PF_Err_NONE);
  EXPECT_EQ(Param(PARAM_SOURCE_TEXTURE).value.one(), 0);
  EXPECT_EQ(host->RunIdleTasks(), 1);
  ASSERT_EQ(comp->layers.size(), 2u);
  EXPECT_EQ(Param(PARAM_SOURCE_TEXTURE).value.one(), comp->layers[0]->id);
  EXPECT_EQ(comp->layers[0]->source->name, "Numbrell_Texture");
  // The controls update now finds a texture and drops the "texture required" rows.
  ASSERT_EQ(host->UpdateParamsUI(*instance), PF_Err_NONE);
  EXPECT_TRUE(Param(PARAM_NOTE_TEXTURE_REQUIRED).dynamicFlags & AEGP_DynStreamFlag_HIDDEN);
}

TEST_F(UserCommands, ScaleButtonsFillNameAndFactor) {
  struct Case {
    Mode mode;
    A_long button;
    const char *name, *factor;
  };
  // Glyphs mode names "Source Texture Glyph" and the other modes "Source Texture"; the down button
  // writes 0.500000 and the up button 2.000000.
  for (const Case c : {Case{MODE_GLYPHS, PARAM_SCALE_TEXTURE_DOWN, "Source Texture Glyph", "0.500000"},
                       Case{MODE_TEXT, PARAM_SCALE_TEXTURE_UP, "Source Texture", "2.000000"},
                       Case{MODE_NUMBERS, PARAM_SCALE_TEXTURE_DOWN, "Source Texture", "0.500000"}}) {
    // The factor is a number in the script whatever decimal point the process locale uses.
    for (const bool comma : {false, true}) {
      SetUp();
      Set(PARAM_MODE, c.mode);
      {
        // The comma locale lives only for the click and is gone before the comparison, so only the
        // effect's own number formatting is under test.
        std::optional<ScopedCommaLocale> locale;
        if (comma) {
          locale.emplace();
          ASSERT_TRUE(locale->active()) << "the C library did not take the comma locale";
        }
        EXPECT_EQ(Click(c.button), PF_Err_NONE);
      }
      ASSERT_EQ(host->executedScripts().size(), 1u);
      EXPECT_TRUE(host->executedScripts()[0] == Filled(Filled(ScaleTextureScript, "XXXX", c.name), "YYYY", c.factor))
          << c.name << " " << c.factor << (comma ? " under a comma locale" : "");
    }
  }
  // The expected text was built with Filled, which copies, so the shared template must still hold
  // its placeholders.
  EXPECT_EQ(ScaleTextureScript.find("0.500000"), std::string::npos) << "the global text never changes";
}

// When the host fails to run the script, the click returns that error, and the effect and its
// suites are still released.
TEST_F(UserCommands, ScriptFailureIsTheResult) {
  host->faults().Fail("AEGP_ExecuteScript", A_Err_GENERIC);
  EXPECT_EQ(Click(PARAM_CREATE_TEXTURE), A_Err_GENERIC);
  ExpectNoLeaks();
}

// The effect hands its expression to the host as narrow zero-terminated text.
static_assert(std::is_same_v<decltype(AEGP_StreamSuite9::AEGP_SetExpression),
                             A_Err (*)(AEGP_PluginID, AEGP_StreamRefH, const A_char*)>);

TEST_F(UserCommands, ModeChangeSwitchesTheSourceTextExpressionAndAddsKeys) {
  comp->time = 1.0;
  ASSERT_EQ(SetMode(MODE_TEXT), PF_Err_NONE);
  // Switching to Text sets the Source Text Cache expression to the exact 401-character text and
  // enables it; the keys "Nbr" and "Ani" are added after that.
  EXPECT_EQ(Param(PARAM_SOURCE_TEXT_CACHE).expression, SourceTextCacheExpression);
  EXPECT_EQ(std::strlen(SourceTextCacheExpression), 401u);
  EXPECT_TRUE(Param(PARAM_SOURCE_TEXT_CACHE).expressionEnabled);
  EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"Nbr", u"Ani"}));
  // The expression is enabled before the keys are added.
  EXPECT_EQ(UndoNames(), (std::vector<std::string>{"Change Mode", "Set Expression", "Enable Expression",
                                                   "Add Numbrell Markers"}));

  // The host evaluates the expression when the effect reads the parameter: marker times in frames
  // plus the character codes of "0" and every comment.
  auto expected = [&] {
    // Worked example: renaming "Ani" to "Anj" raises one character code by 1, so the sum grows by
    // 1; moving that marker one frame later adds 1 more.
    double sum = 0;
    std::u16string text = u"0";
    for (const auto& m : layer->markers) {
      sum += m.time * comp->frameRate;
      text += m.comment;
    }
    for (char16_t c : text) sum += c;
    return sum;
  };
  const double before = CacheValue();
  EXPECT_NEAR(before, expected(), 1e-6);
  layer->markers[1].comment = u"Anj";
  EXPECT_NEAR(CacheValue(), before + 1, 1e-6);
  layer->markers[1].time += 1.0 / comp->frameRate;
  EXPECT_NEAR(CacheValue(), before + 2, 1e-6);

  // Glyphs with keys: the expression is set and enabled again, no keys added (at a time with no
  // key, where an added one would not just take an existing key's place).
  comp->time = 5.0;
  ASSERT_EQ(SetMode(MODE_GLYPHS), PF_Err_NONE);
  EXPECT_EQ(layer->markers.size(), 2u);
  EXPECT_TRUE(Param(PARAM_SOURCE_TEXT_CACHE).expressionEnabled);
  ASSERT_EQ(SetMode(MODE_TEXT), PF_Err_NONE);
  EXPECT_EQ(layer->markers.size(), 2u);

  // Numbers: disabled, the text stays; a second change to Numbers changes nothing.
  ASSERT_EQ(SetMode(MODE_NUMBERS), PF_Err_NONE);
  // Switching to Numbers only disables the expression and keeps its text, so a later switch back
  // finds it still in place.
  EXPECT_FALSE(Param(PARAM_SOURCE_TEXT_CACHE).expressionEnabled);
  EXPECT_EQ(Param(PARAM_SOURCE_TEXT_CACHE).expression, SourceTextCacheExpression);
  const size_t steps = host->undo().steps().size();
  // Reporting the same mode again must add no undo step.
  ASSERT_EQ(host->UserChangedParam(*instance, PARAM_MODE), PF_Err_NONE);
  EXPECT_EQ(host->undo().steps().size(), steps);
  ExpectNoLeaks();
}

TEST_F(UserCommands, ResetsRestoreTheirGroupAsOneUndoStep) {
  struct Case {
    A_long button;
    const char* group;
    std::vector<std::pair<A_long, double>> entries;
    std::vector<A_long> untouched;
  };
  const Case cases[] = {
      {PARAM_RESET_NUMBERS, "Nbr Reset Number Params",
       {{PARAM_NUMBER, 0}, {PARAM_INTEGER_COLUMNS, 3}, {PARAM_DECIMAL_COLUMNS, 0}, {PARAM_CUSTOM_SYMBOL, 1},
        {PARAM_PLACEMENT, 1}, {PARAM_SEPARATOR_WIDTH, 100}, {PARAM_INTEGER_SYMBOL, 4}, {PARAM_DECIMAL_SYMBOL, 3},
        {PARAM_NUMBER_MULTIPLIER, 1}, {PARAM_NUMBER_STAGGER, 0}},
       {PARAM_ANIMATION_MULTIPLIER}},
      {PARAM_RESET_TEXT, "Nbr Reset Text Params",
       {{PARAM_GLYPHS_TOTAL, 10}, {PARAM_COLUMNS, 3}, {PARAM_INCLUDE_UPPERCASE, 1}, {PARAM_INCLUDE_LOWERCASE, 1},
        {PARAM_INCLUDE_NUMBERS, 0}, {PARAM_INCLUDE_SYMBOLS, 0}, {PARAM_PREVIEW_TEXTURE, 0}, {PARAM_PREVIEW_OFFSET, 0},
        {PARAM_RANDOMIZE_POSITIONS, 0}, {PARAM_RANDOMIZE_EACH_COLUMN, 0}, {PARAM_RANDOM_SEED, 9999}},
       {}},
      {PARAM_RESET_LAYOUT, "Nbr Reset Layout Params",
       {{PARAM_TRACKING, 0}, {PARAM_UNIFORM_SCALE, 100}, {PARAM_HEIGHT, 100}, {PARAM_PERSPECTIVE, 0},
        {PARAM_FEATHER_RADIUS, 0}, {PARAM_VIEW_FEATHER_MAP, 0}, {PARAM_BACKGROUND_OPACITY, 50}},
       {PARAM_POSITION, PARAM_FEATHERING}},
      {PARAM_RESET_ANIMATION, "Nbr Reset Animation Params",
       {{PARAM_SPIN_DIRECTION, 1}, {PARAM_FORCE_MINIMUM_SPINS, 0}, {PARAM_IGNORE_IDENTICAL_KEYS, 1},
        {PARAM_MINIMUM_SPINS, 2}, {PARAM_STAGGER, 0}, {PARAM_ORDER_MODIFIER, 1}, {PARAM_ORDER_SEED, 9999},
        {PARAM_EASING, 3}, {PARAM_EASING_TYPE, 3}, {PARAM_POW_FACTOR, 15}, {PARAM_OVERSHOOT, 1.7},
        {PARAM_PERIOD, 0.8}, {PARAM_AMPLITUDE, 50}},
       {}},
      {PARAM_RESET_QUALITY, "Nbr Reset Quality Params",
       {{PARAM_MOTION_BLUR_AMOUNT, 100}, {PARAM_MOTION_BLUR_SAMPLES, 128}, {PARAM_SILENCE_WARNINGS, 0},
        {PARAM_WARNING_SIZE, 100}},
       {PARAM_MSAA}},
  };
  for (const Case& c : cases) {
    SetUp();
    // Each entry is moved 7 away from its default and each untouched parameter set to 42, so a
    // reset that skipped an entry, or touched a neighbour, shows up.
    for (const auto& [index, value] : c.entries) Set(index, value + 7);
    for (A_long index : c.untouched) Set(index, 42);
    // Only Reset Layout is expected to bring this colour back, to all zeros including alpha.
    Param(PARAM_BACKGROUND_COLOR).value = hostsim::StreamValue{{1, 0.5, 0.5, 0.5}};
    ASSERT_EQ(Click(c.button), PF_Err_NONE) << c.group;
    for (const auto& [index, value] : c.entries) EXPECT_DOUBLE_EQ(Param(index).value.one(), value) << c.group << " " << index;
    for (A_long index : c.untouched) EXPECT_EQ(Param(index).value.one(), 42) << c.group << " " << index;
    if (c.button == PARAM_RESET_LAYOUT) {
      EXPECT_EQ(Param(PARAM_BACKGROUND_COLOR).value.v, (std::array<double, 4>{0, 0, 0, 0})) << "alpha 0 as well";
    }
    ASSERT_EQ(host->undo().steps().size(), 1u) << c.group;
    EXPECT_EQ(host->undo().steps()[0].name, c.group);
    // The single undo step holds one change per entry, plus the background colour for Reset
    // Layout: 7 entries plus 1 gives 8 changes.
    EXPECT_EQ(host->undo().steps()[0].changes.size(), c.entries.size() + (c.button == PARAM_RESET_LAYOUT));
    EXPECT_EQ(host->undo().openGroups(), 0);
    ExpectNoLeaks();
  }
}

TEST_F(UserCommands, AResetFailingPartWayKeepsEarlierEntriesAndEndsItsGroup) {
  Set(PARAM_MOTION_BLUR_AMOUNT, 5);
  Set(PARAM_MOTION_BLUR_SAMPLES, 5);
  Set(PARAM_SILENCE_WARNINGS, 1);
  Set(PARAM_WARNING_SIZE, 5);
  // Given this fault, the expectations below show the first two entries reset and the last two
  // left at their set values; the click returns the injected error and the undo group is still
  // ended exactly once.
  host->faults().Fail("AEGP_SetStreamValue", A_Err_PARAMETER, 2, 1);
  EXPECT_EQ(Click(PARAM_RESET_QUALITY), A_Err_PARAMETER);
  EXPECT_EQ(Param(PARAM_MOTION_BLUR_AMOUNT).value.one(), 100);
  EXPECT_EQ(Param(PARAM_MOTION_BLUR_SAMPLES).value.one(), 128);
  EXPECT_EQ(Param(PARAM_SILENCE_WARNINGS).value.one(), 1);
  EXPECT_EQ(Param(PARAM_WARNING_SIZE).value.one(), 5);
  EXPECT_EQ(host->undo().openGroups(), 0);
  EXPECT_EQ(host->faults().Calls("AEGP_EndUndoGroup"), 1);
  ExpectNoLeaks();
}

// A command that fails inside its undo group must not leave the group open, or the user's next,
// unrelated changes fold into it and one undo takes them all.
TEST_F(UserCommands, ChangesAfterAFailedCommandAreStepsOfTheirOwn) {
  struct Case {
    const char* what;
    A_long button;
    const char* group;
    std::function<void()> breakIt;
  };
  // The four cases fail in different places: a refused stream set, a missing stream suite, a
  // refused marker value and a missing marker suite.
  const Case cases[] = {
      // The host refuses to set a keyframed stream: the reset fails at its first entry.
      {"keyframed Number", PARAM_RESET_NUMBERS, "Nbr Reset Number Params",
       [&] {
         Param(PARAM_NUMBER).AddKeyframe(0.0, hostsim::StreamValue::One(5));
         Param(PARAM_NUMBER).AddKeyframe(1.0, hostsim::StreamValue::One(9));
       }},
      {"stream suite missing", PARAM_RESET_QUALITY, "Nbr Reset Quality Params",
       [&] { host->suites().WithdrawAll("AEGP Stream Suite"); }},
      {"marker refused", PARAM_ADD_TEXT_KEY, "Add Numbrell Markers",
       [&] { host->faults().Fail("AEGP_SetKeyframeValue", A_Err_PARAMETER, 0, 1); }},
      {"marker suite missing", PARAM_DUPLICATE_KEY, "Duplicate Numbrell Marker",
       [&] {
         layer->AddMarker(2.0, u"two");
         host->suites().WithdrawAll("AEGP Marker Suite");
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    Set(PARAM_MODE, MODE_TEXT);
    c.breakIt();
    EXPECT_NE(Click(c.button), PF_Err_NONE) << c.what;
    EXPECT_EQ(host->undo().openGroups(), 0) << c.what;
    // Suites and faults are restored so that the two follow-up actions succeed and only the undo
    // grouping is under test.
    host->suites().RestoreWithdrawn();
    host->faults().Clear();

    ASSERT_EQ(Click(PARAM_ADD_TEXT_KEY), PF_Err_NONE) << c.what;
    ASSERT_EQ(host->ChangeParam(*instance, PARAM_COLUMNS, hostsim::StreamValue::One(5)), PF_Err_NONE) << c.what;
    // The failed command still appears as a step under its own group name, and the two later
    // actions each get separate steps instead of being folded into it.
    const std::vector<std::string> expected = {c.group, "Add Numbrell Markers", "Change Columns"};
    EXPECT_EQ(UndoNames(), expected) << c.what;
    EXPECT_EQ(host->undo().openGroups(), 0) << c.what;
    ExpectNoLeaks();
  }
}

// Suites are acquired only when first needed: a missing Utility suite stops the reset before any
// undo group begins, while a missing Stream suite is met inside the group, which must then be
// ended once. Either way the click returns PF_Err_BAD_CALLBACK_PARAM and nothing is leaked.
TEST_F(UserCommands, AMissingSuiteReturns516AndDisposesTheEffect) {
  struct Case {
    const char* suite;
    int undoStarts;
  };
  // Suites are acquired on first use: a missing stream suite is met once the undo group has begun.
  for (const Case c : {Case{"AEGP Utility Suite", 0}, Case{"AEGP Stream Suite", 1}}) {
    SetUp();
    host->suites().WithdrawAll(c.suite);
    EXPECT_EQ(Click(PARAM_RESET_QUALITY), PF_Err_BAD_CALLBACK_PARAM) << c.suite;
    EXPECT_EQ(host->faults().Calls("AEGP_StartUndoGroup"), c.undoStarts) << c.suite;
    EXPECT_EQ(host->faults().Calls("AEGP_EndUndoGroup"), c.undoStarts) << c.suite;
    EXPECT_EQ(host->undo().openGroups(), 0) << c.suite;
    ExpectNoLeaks();
  }
}

}  // namespace
