// Numbers mode: the keyframes of "Number" evaluated for every digit column at its own time, and
// the frame's columns (digits, thousands separators, decimal point, custom symbol) left to right.
#pragma once

#include <cstdint>

#include "animation/render_state.h"
#include "animation/shown_number.h"
#include "sdk/pf_effect.h"

// Appends digitColumnCount entries to columnValues, entry i for place 10^(i − decimalColumns),
// and sets keyCount. Every keyframe is read from the host once per call.
A_Err EvaluateNumberKeys(PF_InData* in_data, RenderState& state, A_Time sample);

// How many whole units of 10^placeExponent the value holds, truncated toward zero, with the value
// taken as it shows to five decimals.
double DigitCount(double value, int placeExponent);

// A digit entry's roll (0.1 per cell) less whole turns: its fraction and its sign are those of the
// full roll, 0.1 × (count at the start + counts moved × progress).
double DigitRoll(const ColumnValue& value, int placeExponent);

// How far a digit's full roll moved between two samples of its entry, taken on the counts so that
// it holds for values whose rolls no longer fit a double with their fraction.
double RollChange(const ColumnValue& before, const ColumnValue& now, int placeExponent);

// Appends columnCount columns from the columnValues of one sample.
void BuildNumberColumns(RenderState& state);
