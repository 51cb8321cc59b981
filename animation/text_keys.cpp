#include "animation/text_keys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "animation/easing.h"
#include "animation/mode_settings.h"
#include "animation/seeded_shuffle.h"
#include "host/error_chain.h"
#include "host/param_index.h"
#include "host/suite_handler.h"

std::vector<std::int32_t> ColumnRanks(std::int32_t n, std::int32_t orderModifier, std::int32_t orderSeed) {
  std::vector<std::int32_t> ranks(static_cast<size_t>(std::max(n, 0)));
  const auto h = static_cast<std::int32_t>(std::ceil(static_cast<double>(static_cast<float>(n)) * 0.5));
  for (std::int32_t j = 0; j < n; ++j) {
    std::int32_t& r = ranks[static_cast<size_t>(j)];
    switch (orderModifier) {
      case ORDER_REVERSE:
        r = n - 1 - j;
        break;
      case ORDER_INCREMENT:
        r = j % 2 == 0 ? j / 2 : h + (j - 1) / 2;
        break;
      case ORDER_INSIDE_OUT:
        r = j < h ? 2 * (h - 1 - j) : 2 * (j - h) + 1;
        break;
      case ORDER_OUTSIDE_IN:
        r = j < h ? 2 * j : 2 * (n - 1 - j) + 1;
        break;
      default:
        r = j;
        break;
    }
  }
  if (orderModifier == ORDER_RANDOM) {
    for (std::int32_t j = 0; j < n; ++j) ranks[static_cast<size_t>(j)] = j;
    SeededShuffle(ranks, static_cast<std::uint32_t>(orderSeed));
  }
  return ranks;
}

namespace {

// Keys are read once per frame, time and comment; each column looks its own character up in
// them, so a key's strip position is found per column and not kept in the key.
using TextKey = AnimationKey;

// Column j's character of a key: unit j of the comment, or a space past its last character.
std::uint16_t ColumnCharacter(const TextKey& key, std::int32_t column) {
  const size_t characters = key.text.empty() ? 0 : key.text.size() - 1;
  return static_cast<size_t>(column) < characters ? key.text[static_cast<size_t>(column)] : u' ';
}

double StripPosition(const RenderState& state, const TextKey& key, std::int32_t column) {
  CharacterCell probe;
  probe.code = ColumnCharacter(key, column);
  probe.stripPosition = 0.0;
  FindCharacterCell(state, probe, column);
  return probe.stripPosition;
}

bool SameText(const TextKey& a, const TextKey& b) { return !a.text.empty() && !b.text.empty() && a.text == b.text; }

// The signed spin from A's character to B's: direction, then minimum spins, then identical keys.
double SpinDistance(const RenderState& s, double from, double to, const TextKey& a, const TextKey& b) {
  double delta = to - from;
  if (s.spinDirection == SPIN_UP && delta < 0.0) delta = 1.0 - std::fabs(delta);
  if (s.spinDirection == SPIN_DOWN && delta > 0.0) delta = delta - 1.0;
  if (s.minimumSpins != 0 && s.minimumSpins > std::fabs(delta)) {
    if (delta != 0.0)
      delta = delta < 0.0 ? delta - s.minimumSpins : delta + s.minimumSpins;
    else
      delta = s.spinDirection == SPIN_DOWN ? -s.minimumSpins : s.minimumSpins;
  }
  if (s.ignoreIdenticalKeys && SameText(a, b)) delta = 0.0;
  return delta;
}

ColumnValue EvaluateColumn(const RenderState& s, const std::vector<TextKey>& keys, std::int32_t column, A_long t,
                           A_long timeStep) {
  // On a key (the last one at this time), before the first or after the last: no movement.
  for (size_t k = keys.size(); k-- > 0;)
    if (keys[k].time.value == t) return {StripPosition(s, keys[k], column), 0.0, 1.0, 0.0};
  if (t < keys.front().time.value) return {StripPosition(s, keys.front(), column), 0.0, 1.0, 0.0};
  if (t > keys.back().time.value) return {StripPosition(s, keys.back(), column), 0.0, 1.0, 0.0};
  size_t k = 0;
  while (k + 1 < keys.size() && !(keys[k].time.value < t && t < keys[k + 1].time.value)) ++k;
  // The host keeps markers in time order, so a pair always surrounds t; hold the last key otherwise.
  if (k + 1 >= keys.size()) return {StripPosition(s, keys.back(), column), 0.0, 1.0, 0.0};
  const TextKey& a = keys[k];
  const TextKey& b = keys[k + 1];
  const double start = StripPosition(s, a, column);
  const double delta = SpinDistance(s, start, StripPosition(s, b, column), a, b);
  const double span = static_cast<double>(b.time.value - a.time.value);
  const double u = static_cast<double>(t - a.time.value) / span;
  double t2 = std::min(static_cast<double>(timeStep + t - a.time.value) / span, 1.0);
  if (delta == 0.0) t2 = u;
  const double eu = EaseProgress(s.easing, s.easingType, u, s.powFactor, s.overshoot);
  const double et = EaseProgress(s.easing, s.easingType, t2, s.powFactor, s.overshoot);
  return {start, delta, eu, std::fabs(et - eu) * delta * s.blurScale * 7.5};
}

// Reads every key's time and comment; stops at the first error once the key's releases have run.
A_Err ReadTextKeys(SuiteHandler& suites, AEGP_StreamRefH stream, std::int32_t count, std::vector<TextKey>& keys) {
  ErrorChain err;
  keys.reserve(static_cast<size_t>(count));
  // The suites that release a key's value and comment are at hand before either is obtained.
  const auto& values = suites.Get<AEGP_StreamSuite9>();
  const auto& memory = suites.Get<AEGP_MemorySuite1>();
  for (std::int32_t k = 0; k < count && err.ok(); ++k) {
    TextKey key;
    AEGP_StreamValue2& value = key.value;
    std::memset(&value, 0, sizeof value);
    AEGP_MemHandle comment = nullptr;
    void* units = nullptr;
    AEGP_MemSize bytes = 0;
    bool haveValue = false;
    // A missing suite's thrown code must not leave the marker value or the comment behind.
    const ReleaseOnThrow valueGuard([&] { return haveValue ? values.AEGP_DisposeStreamValue(&value) : A_Err_NONE; });
    const ReleaseOnThrow commentGuard([&] { return comment ? memory.AEGP_FreeMemHandle(comment) : A_Err_NONE; });
    err.Then([&] {
         return suites.Get<AEGP_KeyframeSuite4>().AEGP_GetKeyframeTime(stream, k, AEGP_LTimeMode_LayerTime,
                                                                       &key.time);
       })
        .Then([&] {
          const A_Err e = suites.Get<AEGP_KeyframeSuite4>().AEGP_GetNewKeyframeValue(0, stream, k, &value);
          haveValue = e == A_Err_NONE;
          return e;
        })
        .Then([&] {
          return suites.Get<AEGP_MarkerSuite2>().AEGP_GetMarkerString(0, value.val.markerP, AEGP_MarkerString_COMMENT,
                                                                       &comment);
        })
        .Always([&] {
          haveValue = false;
          return values.AEGP_DisposeStreamValue(&value);
        })
        .Then([&] { return memory.AEGP_LockMemHandle(comment, &units); })
        .Then([&] { return memory.AEGP_GetMemHandleSize(comment, &bytes); })
        .Then([&] {
          key.text.resize(static_cast<size_t>(bytes / 2));
          if (!key.text.empty()) std::memcpy(key.text.data(), units, key.text.size() * sizeof(std::uint16_t));
          return A_Err_NONE;
        });
    if (comment) err.Always([&] { return memory.AEGP_FreeMemHandle(std::exchange(comment, nullptr)); });
    std::memset(&value, 0, sizeof value);  // the marker reference is released
    keys.push_back(std::move(key));
  }
  return err.err();
}

}  // namespace

A_Err EvaluateTextKeys(PF_InData* in_data, RenderState& state) {
  SuiteHandler suites(in_data);
  AEGP_LayerH layer = nullptr;
  if (A_Err e = suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetEffectLayer(in_data->effect_ref, &layer)) return e;
  if (!layer) return A_Err_NONE;

  AEGP_StreamRefH stream = nullptr;
  // A missing suite's thrown code must not leave the marker stream behind; the suite that
  // disposes of it is at hand before there is one.
  const auto& streams = suites.Get<AEGP_StreamSuite9>();
  const ReleaseOnThrow streamGuard([&] { return stream ? streams.AEGP_DisposeStream(stream) : A_Err_NONE; });
  ErrorChain err;
  err.Then([&] {
       return suites.Get<AEGP_StreamSuite7>().AEGP_GetNewLayerStream(0, layer, AEGP_LayerStream_MARKER, &stream);
     })
      .Then([&] { return suites.Get<AEGP_KeyframeSuite4>().AEGP_GetStreamNumKFs(stream, &state.keyCount); });
  if (!err.ok() || state.keyCount <= 0) {
    if (stream) err.Always([&] { return streams.AEGP_DisposeStream(stream); });
    state.noKeys = true;
    state.nothingToRender = true;
    return err.err();
  }

  std::vector<TextKey> keys;
  err.Then([&] { return ReadTextKeys(suites, stream, state.keyCount, keys); });

  const std::int32_t n = std::max(state.columnCount, 0);
  const std::vector<std::int32_t> ranks = ColumnRanks(n, state.orderModifier, state.orderSeed);
  state.columnValues.reserve(state.columnValues.size() + static_cast<size_t>(n));
  for (std::int32_t j = 0; j < n; ++j) {
    const double offset = ranks[static_cast<size_t>(j)] * state.staggerTime;
    const A_long t = in_data->current_time + static_cast<A_long>(offset);
    // After a host error the entries are placeholders; the error makes the frame draw nothing.
    state.columnValues.push_back(err.ok() ? EvaluateColumn(state, keys, j, t, in_data->time_step) : ColumnValue{});
  }

  err.Always([&] { return streams.AEGP_DisposeStream(stream); });
  return err.err();
}
