// The host layer and stream queries, called directly against the stand-in host's suites.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effect/own_effect.h"
#include "host/layer_queries.h"
#include "host_fixture.h"
#include "sdk/pf_suites.h"

namespace {

// Each test gets a 100-by-100 texture layer and the applied effect. Source Texture stays empty
// until ChooseTexture sets it.
class LayerQueries : public HostFixture {
 protected:
  LayerQueries() : HostFixture({.textureSize = 100, .applied = true}) {}
  void SetUp() override {
    // The in data is made after the base SetUp, because instance only exists once Make has applied
    // the effect.
    HostFixture::SetUp();
    in = host->MakeInData(instance, {});
  }

  // The parameter's one value is a layer id; 0 reads back as empty, as the next-but-one test
  // shows.
  void ChooseTexture(A_long id) { Set(PARAM_SOURCE_TEXTURE, id); }

  // Counts live effect and stream references, outstanding suites and host warnings; all must be
  // back to zero or empty.
  void ExpectNothingHeld() {
    EXPECT_EQ(host->aegp().effects.Live(), 0u);
    EXPECT_EQ(host->aegp().streams.Live(), 0u);
    EXPECT_EQ(host->suites().TotalOutstanding(), 0);
    EXPECT_TRUE(host->warnings().empty());
  }

  PF_InData in{};
};

TEST_F(LayerQueries, ChosenLayerGivesItsHandleAndId) {
  ChooseTexture(texture->id);
  AEGP_LayerH found = nullptr;
  EXPECT_EQ(GetLayerFromParam(&in, found, PARAM_SOURCE_TEXTURE), A_Err_NONE);
  EXPECT_EQ(reinterpret_cast<hostsim::Layer*>(found), texture);
  A_long id = -1;
  EXPECT_EQ(GetParamLayerId(&in, PARAM_SOURCE_TEXTURE, id), A_Err_NONE);
  EXPECT_EQ(id, texture->id);
  ExpectNothingHeld();
}

TEST_F(LayerQueries, EmptyParameterIsNoErrorAndLeavesLayerAlone) {
  AEGP_LayerH found = nullptr;
  EXPECT_EQ(GetLayerFromParam(&in, found, PARAM_SOURCE_TEXTURE), A_Err_NONE);
  EXPECT_EQ(found, nullptr);
  // With no layer chosen, the query stops before asking the host for the effect's layer.
  EXPECT_EQ(host->faults().Calls("AEGP_GetEffectLayer"), 0);
  A_long id = -1;
  EXPECT_EQ(GetParamLayerId(&in, PARAM_SOURCE_TEXTURE, id), A_Err_NONE);
  EXPECT_EQ(id, 0);
  ExpectNothingHeld();
}

// Each row makes host calls fail; the query returns the first error of the lookups, else the
// first of the clean-up, and whatever fails every reference it obtained is disposed.
struct FailureCase {
  // Each named host call is made to fail once with the paired error.
  std::vector<std::pair<const char*, A_Err>> failures;
  A_Err expected;
  // A handle comes back only when every lookup succeeded and only clean-up failed.
  bool layerFound;
};

// With several failures, the row with 13, 18 and 19 expects 13, the lookup error. The row with 17
// and 19 expects 17, the earlier clean-up error.
TEST_F(LayerQueries, HostErrorsChainAndReferencesAreDisposed) {
  const FailureCase cases[] = {
      {{{"AEGP_GetNewEffectForEffect", 11}}, 11, false},
      {{{"AEGP_GetNewEffectStreamByIndex", 12}}, 12, false},
      {{{"AEGP_GetNewStreamValue", 13}}, 13, false},
      {{{"AEGP_GetEffectLayer", 14}}, 14, false},
      {{{"AEGP_GetLayerParentComp", 15}}, 15, false},
      {{{"AEGP_GetLayerFromLayerID", 16}}, 16, false},
      {{{"AEGP_DisposeStreamValue", 17}}, 17, true},
      {{{"AEGP_DisposeStream", 18}}, 18, true},
      {{{"AEGP_DisposeEffect", 19}}, 19, true},
      {{{"AEGP_GetNewStreamValue", 13}, {"AEGP_DisposeStream", 18}, {"AEGP_DisposeEffect", 19}}, 13, false},
      {{{"AEGP_DisposeStreamValue", 17}, {"AEGP_DisposeEffect", 19}}, 17, true},
  };
  ChooseTexture(texture->id);
  for (const FailureCase& c : cases) {
    std::string label;
    for (const auto& [call, err] : c.failures) {
      host->faults().Fail(call, err, 0, 1);
      label += std::string(call) + " ";
    }
    // Taken before the call, so the disposal check is relative to the calls made by earlier rows.
    const int valueDisposals = host->faults().Calls("AEGP_DisposeStreamValue");
    AEGP_LayerH found = nullptr;
    EXPECT_EQ(GetLayerFromParam(&in, found, PARAM_SOURCE_TEXTURE), c.expected) << label;
    EXPECT_EQ(found != nullptr, c.layerFound) << label;
    // The value record is disposed even when nothing was read into it.
    EXPECT_EQ(host->faults().Calls("AEGP_DisposeStreamValue"), valueDisposals + 1) << label;
    // Checked per row: even when a dispose call itself fails, no effect or stream reference stays
    // live.
    ExpectNothingHeld();
    // Clears this row's faults so the next row fails only the calls it names.
    host->faults().Clear();
  }
}

TEST_F(LayerQueries, LayerIdIsZeroWhenTheValueWasNotRead) {
  ChooseTexture(texture->id);
  host->faults().Fail("AEGP_GetNewStreamValue", 13, 0, 1);
  A_long id = -1;
  EXPECT_EQ(GetParamLayerId(&in, PARAM_SOURCE_TEXTURE, id), 13);
  // The out parameter is set to 0, not left at -1, when the read fails.
  EXPECT_EQ(id, 0);
  ExpectNothingHeld();
}

TEST_F(LayerQueries, MissingSuiteThrowsBadCallbackParam) {
  host->suites().WithdrawAll(kAEGPStreamSuite);
  AEGP_LayerH found = nullptr;
  A_long id = 0;
  // The inner handler checks that the thrown value is PF_Err_BAD_CALLBACK_PARAM, then rethrows so
  // EXPECT_THROW still sees an A_Err.
  EXPECT_THROW(
      try { GetLayerFromParam(&in, found, PARAM_SOURCE_TEXTURE); } catch (A_Err e) {
        EXPECT_EQ(e, PF_Err_BAD_CALLBACK_PARAM);
        throw;
      },
      A_Err);
  EXPECT_THROW(GetParamLayerId(&in, PARAM_SOURCE_TEXTURE, id), A_Err);
  // Suites acquired before the throw are released on the way out.
  EXPECT_EQ(host->suites().TotalOutstanding(), 0);
}

// Every suite the queries use, missing in turn: the references obtained before the suite was
// needed are disposed of on the way out, so a failing call never leaves one more reference live.
TEST_F(LayerQueries, ASuiteMissingPartWayLeavesNothingHeld) {
  const char* const suites[] = {kAEGPPFInterfaceSuite, kAEGPStreamSuite, kAEGPLayerSuite, kAEGPEffectSuite};
  ChooseTexture(texture->id);
  for (const char* suite : suites) {
    host->suites().WithdrawAll(suite);
    AEGP_LayerH found = nullptr;
    A_long id = 0;
    EXPECT_THROW(GetLayerFromParam(&in, found, PARAM_SOURCE_TEXTURE), A_Err) << suite;
    ExpectNothingHeld();
    // GetParamLayerId is run only for the other three suites.
    if (std::string(suite) != kAEGPLayerSuite) {
      EXPECT_THROW(GetParamLayerId(&in, PARAM_SOURCE_TEXTURE, id), A_Err) << suite;
      ExpectNothingHeld();
    }
    // Restored before the next pass, so only one suite is missing at a time.
    host->suites().RestoreWithdrawn();
  }
}

TEST_F(LayerQueries, TheOwnEffectReferenceIsDisposedWhateverSuiteIsMissing) {
  // The Effect Suite disposes of the reference; the Layer Suite is one the command needs.
  for (const char* suite : {kAEGPEffectSuite, kAEGPLayerSuite}) {
    host->suites().WithdrawAll(suite);
    {
      SuiteHandler suites(&in);
      // The callback asks for the Layer Suite, so the throw comes either from the callback or from
      // the disposal afterwards, depending on which suite is withdrawn.
      EXPECT_THROW(WithOwnEffect(&in, suites, [&](AEGP_EffectRefH, ErrorChain&) { suites.Get<AEGP_LayerSuite13>(); }),
                   A_Err)
          << suite;
    }
    ExpectNothingHeld();
    host->suites().RestoreWithdrawn();
  }
}

TEST_F(LayerQueries, CollapseSwitchSetsTheFlagButNeverClearsIt) {
  struct Case {
    const char* name;
    bool nullLayer;
    AEGP_LayerFlags flags;
    bool before;
    A_Err fault;
    A_Err expected;
    // The null layer makes no host call and leaves the flag alone. COLLAPSE sets the flag to true,
    // its absence keeps whatever was there before, and a host error is returned with the flag
    // unchanged.
    bool after;
  } cases[] = {
      {"null layer", true, AEGP_LayerFlag_COLLAPSE, false, 0, 0, false},
      {"collapse on", false, AEGP_LayerFlag_VIDEO_ACTIVE | AEGP_LayerFlag_COLLAPSE, false, 0, 0, true},
      {"collapse off", false, AEGP_LayerFlag_VIDEO_ACTIVE, false, 0, 0, false},
      {"off keeps a set flag", false, AEGP_LayerFlag_VIDEO_ACTIVE, true, 0, 0, true},
      {"host error", false, AEGP_LayerFlag_COLLAPSE, false, 21, 21, false},
  };
  for (const Case& c : cases) {
    texture->flags = c.flags;
    // A fault is set only for the host-error row.
    if (c.fault) host->faults().Fail("AEGP_GetLayerFlags", c.fault, 0, 1);
    const int calls = host->faults().Calls("AEGP_GetLayerFlags");
    bool collapsed = c.before;
    AEGP_LayerH handle = c.nullLayer ? nullptr : reinterpret_cast<AEGP_LayerH>(texture);
    EXPECT_EQ(CheckLayerCollapsed(&in, handle, collapsed), c.expected) << c.name;
    EXPECT_EQ(collapsed, c.after) << c.name;
    // Exactly one flags query per non-null layer, including the row whose query fails.
    EXPECT_EQ(host->faults().Calls("AEGP_GetLayerFlags") - calls, c.nullLayer ? 0 : 1) << c.name;
    host->faults().Clear();
  }
  EXPECT_EQ(host->suites().TotalOutstanding(), 0);
}

TEST_F(LayerQueries, SetParamHiddenHidesAndShowsAndDisposesTheStream) {
  // A reference to the live field, so each check below sees the host's current flags.
  const AEGP_DynStreamFlags& flags = instance->streams[PARAM_NUMBERS_GROUP].dynamicFlags;
  {
    SuiteHandler suites(&in);
    AEGP_EffectRefH effect = nullptr;
    ASSERT_EQ(suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetNewEffectForEffect(0, in.effect_ref, &effect), 0);
    EXPECT_EQ(SetParamHidden(suites, PARAM_NUMBERS_GROUP, effect, true), A_Err_NONE);
    EXPECT_EQ(flags, AEGP_DynStreamFlag_HIDDEN);
    EXPECT_EQ(SetParamHidden(suites, PARAM_NUMBERS_GROUP, effect, false), A_Err_NONE);
    EXPECT_EQ(flags, 0);
    EXPECT_TRUE(host->undo().steps().empty()) << "hiding and showing are not undoable";

    // Both the flag change and the stream disposal fail here. The first error, 31, is the one
    // returned, and the flags stay unchanged.
    host->faults().Fail("AEGP_SetDynamicStreamFlag", 31, 0, 1);
    host->faults().Fail("AEGP_DisposeStream", 32, 0, 1);
    EXPECT_EQ(SetParamHidden(suites, PARAM_NUMBERS_GROUP, effect, true), 31);
    EXPECT_EQ(flags, 0);
    // The faults covered only one call, so this hide succeeds.
    EXPECT_EQ(SetParamHidden(suites, PARAM_NUMBERS_GROUP, effect, true), A_Err_NONE);
    host->faults().Fail("AEGP_GetNewEffectStreamByIndex", 33, 0, 1);
    // A failed stream lookup changes nothing, so the group stays hidden.
    EXPECT_EQ(SetParamHidden(suites, PARAM_NUMBERS_GROUP, effect, false), 33);
    EXPECT_EQ(flags, AEGP_DynStreamFlag_HIDDEN);
    // The test disposes the effect reference it obtained. ExpectNothingHeld then confirms that no
    // SetParamHidden call, failing or not, left a stream live.
    EXPECT_EQ(suites.Get<AEGP_EffectSuite2>().AEGP_DisposeEffect(effect), 0);
  }
  ExpectNothingHeld();
}

}  // namespace
