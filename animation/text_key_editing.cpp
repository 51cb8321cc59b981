#include "animation/text_key_editing.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "host/error_chain.h"
#include "host/param_index.h"
#include "host/suite_handler.h"
#include "host/undo_group.h"
#include "sdk/aegp_suites.h"

namespace {

constexpr char kAddUndoName[] = "Add Numbrell Markers";
constexpr char kDuplicateUndoName[] = "Duplicate Numbrell Marker";
constexpr A_long kSecondKeyFrames = 30;

// Default texts: three UTF-16 units each, first key then second key.
constexpr A_u_short kGlyphTexts[2][3] = {{u'0', u'1', u'2'}, {u'3', u'4', u'5'}};
constexpr A_u_short kTextTexts[2][3] = {{u'N', u'b', u'r'}, {u'A', u'n', u'i'}};

// Opens the marker stream of the effect's layer; null when there is no layer or stream.
AEGP_StreamRefH OpenMarkerStream(SuiteHandler& suites, PF_InData* in_data, ErrorChain& chain) {
  AEGP_LayerH layer = nullptr;
  AEGP_StreamRefH stream = nullptr;
  chain.Then([&] { return suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetEffectLayer(in_data->effect_ref, &layer); });
  if (!chain.ok() || !layer) return nullptr;
  chain.Then([&] {
    return suites.Get<AEGP_StreamSuite7>().AEGP_GetNewLayerStream(0, layer, AEGP_LayerStream_MARKER, &stream);
  });
  return stream;
}

// Steps 1 to 4 of writing a key: a keyframe at t whose marker carries the text. The stream value
// obtained (which owns the new marker) is left to the caller to dispose of.
void WriteKey(SuiteHandler& suites, ErrorChain& chain, AEGP_StreamRefH stream, const A_Time& t,
              const A_u_short* text, A_long length, AEGP_StreamValue2& value, bool& haveValue) {
  // Suites are acquired on first use.
  const auto keys = [&]() -> const AEGP_KeyframeSuite4& { return suites.Get<AEGP_KeyframeSuite4>(); };
  const auto marker = [&]() -> const AEGP_MarkerSuite2& { return suites.Get<AEGP_MarkerSuite2>(); };
  AEGP_KeyframeIndex index = 0;
  chain.Then([&] { return keys().AEGP_InsertKeyframe(stream, AEGP_LTimeMode_LayerTime, &t, &index); })
      .Then([&] {
        const A_Err err = suites.Get<AEGP_StreamSuite8>().AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime,
                                                                                  &t, true, &value);
        haveValue = err == A_Err_NONE;
        return err;
      });
  AEGP_MarkerValP newMarker = nullptr;
  chain.Then([&] { return marker().AEGP_NewMarker(&newMarker); });
  if (newMarker) {
    // The value owns the marker from here on, so disposing of the value releases it on every path.
    AEGP_MarkerValP previous = value.val.markerP;
    value.val.markerP = newMarker;
    if (previous) chain.Always([&] { return marker().AEGP_DisposeMarker(previous); });
  }
  chain.Then([&] { return marker().AEGP_SetMarkerFlag(newMarker, AEGP_MarkerFlag_NAVIGATION, true); })
      .Then([&] { return marker().AEGP_SetMarkerString(newMarker, AEGP_MarkerString_COMMENT, text, length); })
      .Then([&] { return keys().AEGP_SetKeyframeValue(stream, index, &value); });
}

A_Err DisposeValueNow(SuiteHandler& suites, AEGP_StreamValue2& value) {
  return suites.Get<AEGP_StreamSuite8>().AEGP_DisposeStreamValue(&value);
}

// Clears haveValue, so a release on throw afterwards does not dispose of the value twice.
void DisposeValue(SuiteHandler& suites, ErrorChain& chain, AEGP_StreamValue2& value, bool& haveValue) {
  if (std::exchange(haveValue, false)) chain.Always([&] { return DisposeValueNow(suites, value); });
}

// Runs edit(suites, chain, stream) on the effect layer's marker stream as one undo step, and
// disposes of the stream on every way out; without a layer or stream nothing is edited.
template <typename Edit>
PF_Err EditMarkerStream(PF_InData* in_data, const char* undoName, Edit&& edit) {
  SuiteHandler suites(in_data);
  const auto& utility = suites.Get<AEGP_UtilitySuite11>();
  ErrorChain chain;
  RunInUndoGroup(utility, chain, undoName, [&] {
    const AEGP_StreamRefH stream = OpenMarkerStream(suites, in_data, chain);
    if (!stream) return;
    const auto dispose = [&] { return suites.Get<AEGP_StreamSuite7>().AEGP_DisposeStream(stream); };
    const ReleaseOnThrow streamGuard(dispose);
    edit(suites, chain, stream);
    chain.Always(dispose);
  });
  return chain.err();
}

A_Time CurrentTime(const PF_InData* in_data) { return A_Time{in_data->current_time, in_data->time_scale}; }

}  // namespace

PF_Err AddTextKeys(PF_InData* in_data, PF_OutData* /*out_data*/, PF_ParamDef* params[], PF_LayerDef* /*output*/,
                   void* /*extra*/, bool onlyIfNone) {
  return EditMarkerStream(in_data, kAddUndoName, [&](SuiteHandler& suites, ErrorChain& chain, AEGP_StreamRefH stream) {
    A_long existing = 0;
    chain.Then([&] { return suites.Get<AEGP_KeyframeSuite4>().AEGP_GetStreamNumKFs(stream, &existing); });
    const int count = existing == 0 ? 2 : (onlyIfNone ? 0 : 1);
    const auto& texts = params[PARAM_MODE]->u.pd.value == MODE_GLYPHS ? kGlyphTexts : kTextTexts;
    A_Time t = CurrentTime(in_data);
    for (int k = 0; k < count && chain.ok(); ++k) {
      AEGP_StreamValue2 value{};
      bool haveValue = false;
      const ReleaseOnThrow valueGuard([&] { return haveValue ? DisposeValueNow(suites, value) : A_Err_NONE; });
      WriteKey(suites, chain, stream, t, texts[k], 3, value, haveValue);
      DisposeValue(suites, chain, value, haveValue);
      t.value += kSecondKeyFrames * in_data->time_step;
    }
  });
}

PF_Err DuplicateNearestTextKey(PF_InData* in_data, PF_OutData* /*out_data*/, PF_ParamDef* /*params*/[],
                               PF_LayerDef* /*output*/, void* /*extra*/) {
  return EditMarkerStream(in_data, kDuplicateUndoName, [&](SuiteHandler& suites, ErrorChain& chain,
                                                         AEGP_StreamRefH stream) {
    const auto& keys = suites.Get<AEGP_KeyframeSuite4>();
    const A_Time now = CurrentTime(in_data);
    A_long count = 0;
    chain.Then([&] { return keys.AEGP_GetStreamNumKFs(stream, &count); });
    // Nearest by time value as given; of equally near keys the earliest wins.
    A_long nearest = -1;
    long long bestDistance = 0;
    for (A_long i = 0; i < count && chain.ok(); ++i) {
      A_Time t{};
      chain.Then([&] { return keys.AEGP_GetKeyframeTime(stream, i, AEGP_LTimeMode_LayerTime, &t); });
      const long long distance = std::llabs(static_cast<long long>(t.value) - now.value);
      if (chain.ok() && (nearest < 0 || distance < bestDistance)) {
        nearest = i;
        bestDistance = distance;
      }
    }

    if (chain.ok() && nearest >= 0) {
      // Suites are acquired on first use.
      const auto marker = [&]() -> const AEGP_MarkerSuite2& { return suites.Get<AEGP_MarkerSuite2>(); };
      const auto memory = [&]() -> const AEGP_MemorySuite1& { return suites.Get<AEGP_MemorySuite1>(); };
      AEGP_StreamValue2 copied{};
      bool haveCopied = false;
      AEGP_MemHandle textHandle = nullptr;
      void* textMemory = nullptr;
      AEGP_MemSize size = 0;
      AEGP_StreamValue2 value{};
      bool haveValue = false;
      const ReleaseOnThrow releaseAll([&] {
        if (haveValue) DisposeValueNow(suites, value);
        if (haveCopied) suites.Get<AEGP_StreamSuite9>().AEGP_DisposeStreamValue(&copied);
        return textHandle ? memory().AEGP_FreeMemHandle(textHandle) : A_Err_NONE;
      });
      chain.Then([&] {
             // The copy is obtained only with the suite that disposes of it at hand.
             static_cast<void>(suites.Get<AEGP_StreamSuite9>());
             const A_Err err = keys.AEGP_GetNewKeyframeValue(0, stream, nearest, &copied);
             haveCopied = err == A_Err_NONE;
             return err;
           })
          .Then([&] {
            // The handle is asked for only with the suite that frees it at hand.
            static_cast<void>(memory());
            return marker().AEGP_GetMarkerString(0, copied.val.markerP, AEGP_MarkerString_COMMENT, &textHandle);
          })
          .Then([&] { return memory().AEGP_LockMemHandle(textHandle, &textMemory); })
          .Then([&] { return memory().AEGP_GetMemHandleSize(textHandle, &size); });

      std::vector<A_u_short> text;
      if (chain.ok() && textMemory) {
        const auto* units = static_cast<const A_u_short*>(textMemory);
        text.assign(units, units + size / 2);
        // The handle carries a terminator, which is not part of the comment.
        if (!text.empty() && text.back() == 0) text.pop_back();
      }

      if (chain.ok()) {
        WriteKey(suites, chain, stream, now, text.data(), static_cast<A_long>(text.size()), value, haveValue);
        chain.Then([&] { return marker().AEGP_SetMarkerFlag(value.val.markerP, AEGP_MarkerFlag_NAVIGATION, true); });
      }
      if (textHandle) chain.Always([&] { return memory().AEGP_FreeMemHandle(std::exchange(textHandle, nullptr)); });
      DisposeValue(suites, chain, value, haveValue);
      if (haveCopied) chain.Always([&] { return suites.Get<AEGP_StreamSuite9>().AEGP_DisposeStreamValue(&copied); });
    }
  });
}
