/*
 * Decides, on each update-controls command, which controls are visible and which are enabled, from
 * the mode popup and the other values the command carries. HandleUpdateParamsUI gets the effect's
 * own reference through WithOwnEffect and runs UpdateControls. That drives one ControlsUpdate
 * through the mode's branch, the controls common to every mode and the texture messages, all on
 * one error chain. CopyDefinitions must come before any SetDisabled, AddRevealFlags or Apply. If
 * the chain failed before it, there are no copies, those calls do nothing, and only hides and
 * shows reach the host.
 */
#include "effect/controls_state.h"

#include <cmath>
#include <vector>

#include "effect/own_effect.h"
#include "host/error_chain.h"
#include "host/layer_queries.h"
#include "host/param_index.h"
#include "host/suite_handler.h"
#include "sdk/aegp_suites.h"
#include "sdk/pf_suites.h"

namespace {

// Added to the copies of the order popup and the easing settings when they are updated.
constexpr A_long kRevealFlags = PF_ParamFlag_COLLAPSE_TWIRLY | PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN;

// One update of the controls: hides and shows go to the host at once through the chain; enable,
// disable and flag changes go to copies of the definitions, which Apply hands to the host.
class ControlsUpdate {
 public:
  ControlsUpdate(PF_InData* in_data, PF_ParamDef* params[], SuiteHandler& suites, AEGP_EffectRefH effect,
                 ErrorChain& chain)
      : in_data_(in_data), params_(params), suites_(suites), effect_(effect), chain_(chain) {}

  void SetHidden(A_long index, bool hide) {
    chain_.Then([&] { return SetParamHidden(suites_, index, effect_, hide); });
  }
  void Hide(A_long index) { SetHidden(index, true); }
  void Show(A_long index) { SetHidden(index, false); }
  void SetRangeHidden(A_long first, A_long last, bool hide) {
    for (A_long i = first; i <= last; ++i) SetHidden(i, hide);
  }

  // Takes no copies once the chain has failed, which turns every later edit and Apply of this
  // command into a no-op.
  void CopyDefinitions() {
    if (!chain_.ok()) return;
    copies_.reserve(PARAM_COUNT);
    for (A_long i = PARAM_INPUT; i <= PARAM_DEBUG_GROUP_END; ++i) copies_.push_back(*params_[i]);
  }
  void SetDisabled(A_long index, bool disable) {
    if (copies_.empty()) return;
    // Edits the copy's ui_flags only; the host sees the change after Apply(index).
    A_long& flags = copies_[static_cast<size_t>(index)].ui_flags;
    flags = disable ? (flags | PF_PUI_DISABLED) : (flags & ~PF_PUI_DISABLED);
  }
  void AddRevealFlags(A_long index) {
    if (!copies_.empty()) copies_[static_cast<size_t>(index)].flags |= kRevealFlags;
  }
  // Sends the edited copy to the host; a control edited but never applied keeps whatever state the
  // host last had.
  void Apply(A_long index) {
    if (copies_.empty()) return;
    chain_.Then([&] {
      return suites_.Get<PF_ParamUtilsSuite3>().PF_UpdateParamUI(in_data_->effect_ref, index,
                                                                 &copies_[static_cast<size_t>(index)]);
    });
  }

  // These read the values this command received, not the copies, so edits made here never change
  // what they return.
  A_long Popup(A_long index) const { return params_[index]->u.pd.value; }
  A_long Slider(A_long index) const { return params_[index]->u.sd.value; }
  bool Checkbox(A_long index) const { return params_[index]->u.bd.value != 0; }
  double Float(A_long index) const { return params_[index]->u.fs_d.value; }

 private:
  PF_InData* in_data_;
  PF_ParamDef** params_;
  SuiteHandler& suites_;
  AEGP_EffectRefH effect_;
  ErrorChain& chain_;
  // Copies of params_ from PARAM_INPUT through PARAM_DEBUG_GROUP_END, in parameter order; empty
  // until CopyDefinitions has run.
  std::vector<PF_ParamDef> copies_;
};

void UpdateNumbersControls(ControlsUpdate& u) {
  u.SetRangeHidden(PARAM_NUMBERS_GROUP, PARAM_NUMBERS_GROUP_END, false);
  u.SetRangeHidden(PARAM_CHARACTERS_GROUP, PARAM_CHARACTERS_GROUP_END, true);
  u.SetRangeHidden(PARAM_ANIMATION_GROUP, PARAM_ANIMATION_GROUP_END, true);
  // A stagger needs two columns to stagger between.
  u.SetHidden(PARAM_NUMBER_STAGGER, u.Slider(PARAM_INTEGER_COLUMNS) + u.Slider(PARAM_DECIMAL_COLUMNS) < 2);
  // Example: 3 integer columns disable the integer symbol and 4 enable it; 0 decimal columns
  // disable the decimal symbol.
  u.SetDisabled(PARAM_INTEGER_SYMBOL, u.Slider(PARAM_INTEGER_COLUMNS) < 4);
  u.SetDisabled(PARAM_DECIMAL_SYMBOL, u.Slider(PARAM_DECIMAL_COLUMNS) < 1);
  // Only the two symbol controls change in this mode, so only their copies go to the host.
  u.Apply(PARAM_DECIMAL_SYMBOL);
  u.Apply(PARAM_INTEGER_SYMBOL);
}

void UpdateCharacterControls(ControlsUpdate& u, A_long mode) {
  u.SetRangeHidden(PARAM_NUMBERS_GROUP, PARAM_NUMBERS_GROUP_END, true);
  u.SetRangeHidden(PARAM_CHARACTERS_GROUP, PARAM_CHARACTERS_GROUP_END, false);
  u.SetRangeHidden(PARAM_ANIMATION_GROUP, PARAM_ANIMATION_GROUP_END, false);
  // All four easing settings start disabled; the switch below enables only those its case names,
  // e.g. EASING_ELASTIC turns on period and amplitude, while any easing without a case leaves all
  // four off.
  for (A_long i : {PARAM_POW_FACTOR, PARAM_OVERSHOOT, PARAM_PERIOD, PARAM_AMPLITUDE}) u.SetDisabled(i, true);

  // Without a stagger every column moves at once, so their order does not matter.
  if (u.Float(PARAM_STAGGER) == 0.0) {
    u.SetDisabled(PARAM_ORDER_MODIFIER, true);
    u.Hide(PARAM_ORDER_SEED);
  } else {
    u.SetDisabled(PARAM_ORDER_MODIFIER, false);
    // The seed shows only for ORDER_RANDOM; like the other single hides here, this comes after the
    // group show above, which revealed it.
    u.SetHidden(PARAM_ORDER_SEED, u.Popup(PARAM_ORDER_MODIFIER) != ORDER_RANDOM);
  }
  // The order popup and the four easing settings are sent with the reveal flags added each time
  // this mode updates them.
  u.AddRevealFlags(PARAM_ORDER_MODIFIER);
  u.Apply(PARAM_ORDER_MODIFIER);

  switch (u.Popup(PARAM_EASING)) {
    case EASING_POW:
      u.SetDisabled(PARAM_POW_FACTOR, false);
      break;
    case EASING_BACK:
      u.SetDisabled(PARAM_OVERSHOOT, false);
      break;
    case EASING_ELASTIC:
      u.SetDisabled(PARAM_PERIOD, false);
      u.SetDisabled(PARAM_AMPLITUDE, false);
      break;
    default:
      break;
  }
  for (A_long i : {PARAM_POW_FACTOR, PARAM_OVERSHOOT, PARAM_PERIOD, PARAM_AMPLITUDE}) {
    u.AddRevealFlags(i);
    u.Apply(i);
  }

  const bool randomize = u.Checkbox(PARAM_RANDOMIZE_POSITIONS);
  u.SetHidden(PARAM_RANDOM_SEED, !randomize);
  u.SetHidden(PARAM_RANDOMIZE_EACH_COLUMN, !randomize);
  const bool forceSpins = u.Checkbox(PARAM_FORCE_MINIMUM_SPINS);
  u.SetHidden(PARAM_MINIMUM_SPINS, !forceSpins);
  u.SetHidden(PARAM_IGNORE_IDENTICAL_KEYS, !forceSpins);

  // In glyph mode the glyph count takes the place of the included-characters group.
  u.SetHidden(PARAM_GLYPHS_TOTAL, mode != MODE_GLYPHS);
  u.SetHidden(PARAM_INCLUDED_GROUP, mode == MODE_GLYPHS);
}

void UpdateTextureMessages(PF_InData* in_data, ControlsUpdate& u, ErrorChain& chain, A_long mode) {
  const A_long texture = mode == MODE_GLYPHS ? PARAM_SOURCE_TEXTURE_GLYPH : PARAM_SOURCE_TEXTURE;
  A_long id = 0;
  chain.Then([&] { return GetParamLayerId(in_data, texture, id); });
  // A failed lookup leaves all four texture messages as they were.
  if (!chain.ok()) return;
  // Layer id 0 means no texture layer is chosen, so the messages ask for one instead of judging
  // its state.
  if (id == 0) {
    u.Show(PARAM_NOTE_TEXTURE_REQUIRED);
    u.Show(PARAM_NOTE_PRESS_CREATE);
    u.Hide(PARAM_NOTE_TEXTURE_COLLAPSED);
    u.Hide(PARAM_NOTE_CORRECT_BEHAVIOUR);
    return;
  }
  u.Hide(PARAM_NOTE_TEXTURE_REQUIRED);
  u.Hide(PARAM_NOTE_PRESS_CREATE);
  AEGP_LayerH layer = nullptr;
  bool collapsed = false;
  // The collapse messages show only when the check reports the chosen layer collapsed; collapsed
  // starts false.
  chain.Then([&] { return GetLayerFromParam(in_data, layer, texture); })
      .Then([&] { return CheckLayerCollapsed(in_data, layer, collapsed); });
  u.SetHidden(PARAM_NOTE_TEXTURE_COLLAPSED, !collapsed);
  u.SetHidden(PARAM_NOTE_CORRECT_BEHAVIOUR, !collapsed);
}

void UpdateControls(PF_InData* in_data, PF_ParamDef* params[], SuiteHandler& suites, AEGP_EffectRefH effect,
                    ErrorChain& chain) {
  ControlsUpdate u(in_data, params, suites, effect, chain);
  // The debug group is hidden in every mode, before the copies are taken.
  u.SetRangeHidden(PARAM_DEBUG_GROUP, PARAM_DEBUG_GROUP_END, true);
  u.CopyDefinitions();

  const A_long mode = u.Popup(PARAM_MODE);
  if (mode == MODE_NUMBERS)
    UpdateNumbersControls(u);
  else if (mode == MODE_TEXT || mode == MODE_GLYPHS)
    UpdateCharacterControls(u, mode);

  u.SetHidden(PARAM_WARNING_SIZE, u.Checkbox(PARAM_SILENCE_WARNINGS));

  if (mode == MODE_GLYPHS) {
    u.Show(PARAM_SOURCE_TEXTURE_GLYPH);
    u.Hide(PARAM_SOURCE_TEXTURE);
  } else {
    u.Hide(PARAM_SOURCE_TEXTURE_GLYPH);
    u.Show(PARAM_SOURCE_TEXTURE);
  }
  // Example: preview checked in text mode shows the offset; in numbers mode it stays hidden
  // whatever the checkbox says.
  u.SetHidden(PARAM_PREVIEW_OFFSET, !(u.Checkbox(PARAM_PREVIEW_TEXTURE) && mode != MODE_NUMBERS));

  // Never shown: controls kept for old projects and the character-mode messages. These come after
  // the group shows above, which would otherwise reveal them.
  for (A_long i : {PARAM_DECIMALS_GROUP, PARAM_DECIMALS_GROUP_END, PARAM_FEATHERING, PARAM_SOURCE_TEXT_LAYER,
                   PARAM_ANIMATION_MULTIPLIER, PARAM_MSAA})
    u.Hide(i);
  u.SetRangeHidden(PARAM_NOTE_CHARACTER_MODE, PARAM_NOTE_TEXT_LAYER_END, true);
  u.SetRangeHidden(PARAM_TIMER_GROUP, PARAM_TIMER_GROUP_END, true);
  u.Hide(PARAM_INITIALISED);

  // Runs after every show and hide above, so what it sets for each texture message is what the
  // host ends with.
  UpdateTextureMessages(in_data, u, chain, mode);

  // The notes and the text cache are disabled in every mode, each copy sent to the host on its
  // own.
  for (A_long i : {PARAM_NOTE_CHARACTER_MODE, PARAM_NOTE_TEXT_LAYER, PARAM_NOTE_TEXTURE_REQUIRED,
                   PARAM_NOTE_PRESS_CREATE, PARAM_NOTE_TEXTURE_COLLAPSED, PARAM_NOTE_CORRECT_BEHAVIOUR,
                   PARAM_SOURCE_TEXT_CACHE}) {
    u.SetDisabled(i, true);
    u.Apply(i);
  }
}

}  // namespace

// Returns the chain's first error from WithOwnEffect; without an effect reference no control
// changes.
PF_Err HandleUpdateParamsUI(PF_InData* in_data, PF_OutData* /*out_data*/, PF_ParamDef* params[],
                            PF_LayerDef* /*output*/) {
  SuiteHandler suites(in_data);
  return WithOwnEffect(in_data, suites, [&](AEGP_EffectRefH effect, ErrorChain& chain) {
    UpdateControls(in_data, params, suites, effect, chain);
  });
}
