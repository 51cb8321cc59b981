/*
 * Turns the Number parameter's keyframes into digit rolls, and the rolls into the frame's column
 * list. EvaluateNumberKeys reads every keyframe once. For each digit column it then finds the key
 * span at that column's staggered time and takes progress from the host's interpolated value.
 * DigitRoll converts each entry into a roll of 0.1 per digit, and BuildNumberColumns places the
 * rolls left to right among separators, decimal point and custom symbol. RollChange compares two
 * samples of one entry.
 */
#include "animation/number_columns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "host/error_chain.h"
#include "host/param_index.h"
#include "host/suite_handler.h"

namespace {

double Number(const AnimationKey& key) { return key.value.val.one_d; }

// Reads every keyframe's time and value; a key's number is its value times the multiplier.
A_Err ReadNumberKeys(SuiteHandler& suites, AEGP_StreamRefH stream, std::int32_t count, double multiplier,
                     std::vector<AnimationKey>& keys) {
  ErrorChain err;
  keys.reserve(static_cast<size_t>(std::max(count, 0)));
  for (std::int32_t k = 0; k < count && err.ok(); ++k) {
    AnimationKey key;
    std::memset(&key.value, 0, sizeof key.value);
    err.Then([&] {
         return suites.Get<AEGP_KeyframeSuite4>().AEGP_GetKeyframeTime(stream, k, AEGP_LTimeMode_LayerTime, &key.time);
       })
        .Then([&] { return suites.Get<AEGP_KeyframeSuite4>().AEGP_GetNewKeyframeValue(0, stream, k, &key.value); });
    // A failed read ends the loop before its key is stored, so keys holds only the keyframes read
    // in full.
    if (!err.ok()) break;
    err.Always([&] { return suites.Get<AEGP_StreamSuite9>().AEGP_DisposeStreamValue(&key.value); });
    // The multiplier is applied here once, so later comparisons and differences are in the same
    // units as numberValue.
    key.value.val.one_d *= multiplier;
    keys.push_back(std::move(key));
  }
  return err.err();
}

}  // namespace

A_Err EvaluateNumberKeys(PF_InData* in_data, RenderState& state, A_Time sample) {
  SuiteHandler suites(in_data);
  AEGP_EffectRefH effect = nullptr;
  AEGP_StreamRefH stream = nullptr;
  std::vector<AnimationKey> keys;
  // A missing suite's thrown code must not leave the stream or the effect reference behind.
  const ReleaseOnThrow release([&] {
    if (stream) suites.Get<AEGP_StreamSuite9>().AEGP_DisposeStream(stream);
    return effect ? suites.Get<AEGP_EffectSuite3>().AEGP_DisposeEffect(effect) : A_Err_NONE;
  });
  ErrorChain err;
  err.Then([&] {
       return suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect);
     })
      .Then([&] { return suites.Get<AEGP_StreamSuite9>().AEGP_GetNewEffectStreamByIndex(0, effect, PARAM_NUMBER, &stream); })
      .Then([&] { return suites.Get<AEGP_KeyframeSuite4>().AEGP_GetStreamNumKFs(stream, &state.keyCount); })
      .Then([&] { return ReadNumberKeys(suites, stream, state.keyCount, state.numberMultiplier, keys); });

  for (std::int32_t i = 0; i < state.digitColumnCount; ++i) {
    // Column i samples at sample.value + i × staggerTime, truncated to whole time units: with
    // staggerTime −2.5, column 3 samples at sample.value − 7.
    const A_long t = sample.value + static_cast<A_long>(i * state.staggerTime);
    // Held values use progress 1 and delta 0, so the column rests on start.
    ColumnValue v{0.0, 0.0, 1.0, 0.0};
    if (!err.ok()) {
      v = ColumnValue{};  // a placeholder: the error makes the frame draw nothing
    } else if (keys.empty()) {
      v.start = state.numberValue;
    } else if (auto on = std::find_if(keys.rbegin(), keys.rend(),
                                      [t](const AnimationKey& k) { return k.time.value == t; });
               on != keys.rend()) {
      v.start = Number(*on);
    } else if (t < keys.front().time.value) {
      v.start = Number(keys.front());
    } else if (t > keys.back().time.value) {
      v.start = Number(keys.back());
    } else {
      size_t k = 0;
      while (k + 1 < keys.size() && !(keys[k].time.value < t && t < keys[k + 1].time.value)) ++k;
      if (k + 1 >= keys.size()) {
        v.start = Number(keys.back());  // keyframes out of time order: hold the last
      } else {
        v.start = Number(keys[k]);
        v.delta = Number(keys[k + 1]) - Number(keys[k]);
        v.progress = 0.0;
        AEGP_StreamValue2 value;
        std::memset(&value, 0, sizeof value);
        const A_Time at{t, sample.scale};
        err.Then([&] {
          return suites.Get<AEGP_StreamSuite9>().AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime, &at,
                                                                        false, &value);
        });
        if (err.ok()) {
          const double host = value.val.one_d * state.numberMultiplier;
          // Progress comes from the host's own interpolated value, so it follows the keyframes'
          // temporal interpolation: keys 0 and 100 with the host at 25 give 0.25. A zero delta
          // leaves progress at 0.
          if (v.delta != 0.0) v.progress = (host - v.start) / v.delta;
          err.Always([&] { return suites.Get<AEGP_StreamSuite9>().AEGP_DisposeStreamValue(&value); });
        }
      }
    }
    state.columnValues.push_back(v);
  }

  // stream is set to null as it is handed over, so the release guard cannot dispose of it a second
  // time if the effect suite lookup below throws.
  if (stream)
    err.Always([&] { return suites.Get<AEGP_StreamSuite9>().AEGP_DisposeStream(std::exchange(stream, nullptr)); });
  if (effect) err.Always([&] { return suites.Get<AEGP_EffectSuite3>().AEGP_DisposeEffect(effect); });
  return err.err();
}

double DigitCount(double value, int placeExponent) { return Count(ShowNumber(value), placeExponent); }

double DigitRoll(const ColumnValue& v, int placeExponent) {
  const ShownNumber a = ShowNumber(v.start);
  const ShownNumber b = ShowNumber(v.start + v.delta);
  const double change = CountDifference(a, b, placeExponent);
  // Whole turns of a count past about 10^14 would leave no fraction in a double: only the last
  // digit of the count is scaled.
  double roll = change * 0.1 * v.progress + LastDigit(a, placeExponent) * 0.1;
  // The drawn offset is the fraction's magnitude, so the roll stays on the side of zero the whole
  // roll is on: a value rising through -118 shows 8, not 2.
  const double count = Count(a, placeExponent) + change * v.progress;
  // The roll moves by whole turns only: a roll of 1.05 on a negative count becomes 1.05 − 2 =
  // −0.95, and −0.3 on a positive count becomes 0.7.
  if (count < 0.0 && roll > 0.0)
    roll -= std::ceil(roll);
  else if (count > 0.0 && roll < 0.0)
    roll += std::ceil(-roll);
  return roll;
}

double RollChange(const ColumnValue& before, const ColumnValue& now, int placeExponent) {
  const ShownNumber a0 = ShowNumber(before.start), a1 = ShowNumber(now.start);
  const double moved0 = CountDifference(a0, ShowNumber(before.start + before.delta), placeExponent) * before.progress;
  const double moved1 = CountDifference(a1, ShowNumber(now.start + now.delta), placeExponent) * now.progress;
  // This is the count between the two starts plus the change in counts moved. With start 18 both
  // times, delta 5 and progress 0 then 0.4, it gives 0.1 × (0 + 2 − 0) = 0.2.
  return 0.1 * (CountDifference(a0, a1, placeExponent) + (moved1 - moved0));
}

void BuildNumberColumns(RenderState& s) {
  std::vector<double> rolls;
  rolls.reserve(s.columnValues.size());
  for (std::int32_t i = 0; i < s.digitColumnCount && static_cast<size_t>(i) < s.columnValues.size(); ++i) {
    rolls.push_back(DigitRoll(s.columnValues[static_cast<size_t>(i)], i - s.decimalColumns));
  }
  // Entry i holds place 10^(i − decimalColumns), so the lowest place comes first. Reversing the
  // list puts the most significant digit first for the left-to-right walk.
  std::reverse(rolls.begin(), rolls.end());

  const bool symbolLeft = s.customSymbol >= 1 && !s.symbolOnRight;
  const std::int32_t symbolAt = s.customSymbol < 1 ? -1 : (s.symbolOnRight ? s.columnCount - 1 : 0);
  std::int32_t separatorAt = -1;
  // The first separator follows the leading group of integerColumns mod 3 digits, or 3 digits when
  // that is 0, and a left symbol shifts it by one. Each later separator comes 4 columns on, so 7
  // integer columns put separators at 1 and 5.
  if (s.separatorCount > 0) separatorAt = (s.integerColumns % 3 == 0 ? 3 : s.integerColumns % 3) + (symbolLeft ? 1 : 0);
  const std::int32_t pointAt = s.decimalColumns > 0 && s.decimalSymbol > 0
                                   ? s.integerColumns + s.separatorCount + (symbolLeft ? 1 : 0)
                                   : -1;
  const double w = s.separatorWidth;
  const double symbolU = 0.5 + (1.0 - w) * 0.25;

  std::int32_t separatorsPlaced = 0;
  size_t nextRoll = 0;
  for (std::int32_t j = 0; j < s.columnCount; ++j) {
    Column c;
    if (j == symbolAt) {
      // The fields in order are width, kind, rollOffset, uStart, uEnd, uvScaleY and blur; custom
      // symbol 3 gives rollOffset 0.5.
      c = {1.0, COLUMN_CUSTOM_SYMBOL, 0.1 * s.customSymbol + 0.2, 0.5, 0.0, 0.1, 0.0};
    } else if (j == pointAt) {
      c = {w, COLUMN_DECIMAL_POINT, s.decimalSymbol == 2 ? 0.1 : 0.0, symbolU, 0.0, 0.1, 0.0};
    } else if (j == separatorAt) {
      c = {w, COLUMN_SEPARATOR, s.integerSymbol == 2 ? 0.1 : 0.0, symbolU, 0.0, 0.1, 0.0};
      if (++separatorsPlaced < s.separatorCount) separatorAt += 4;
    } else {
      // Digit columns take the rolls in order, and a digit gets 0 once the rolls run out.
      const double roll = nextRoll < rolls.size() ? rolls[nextRoll] : 0.0;
      ++nextRoll;
      c = {1.0, COLUMN_DIGIT, roll, 0.0, 0.0, s.digitHeight, 0.0};
    }
    s.columns.push_back(c);
  }
}
