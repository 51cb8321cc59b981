// Numbers mode: the keyframes of "Number" evaluated for every digit column at its own time, and
// the frame's columns (digits, thousands separators, decimal point, custom symbol) left to right.
#pragma once

#include <cstdint>

#include "animation/render_state.h"
#include "sdk/pf_effect.h"

// Appends digitColumnCount entries to columnValues, entry i for place 10^(i − decimalColumns),
// and sets keyCount. Every keyframe is read from the host once per call.
A_Err EvaluateNumberKeys(PF_InData* in_data, RenderState& state, A_Time sample);

// How many whole units of 10^placeExponent the value holds, truncated toward zero, with the value
// taken as it shows to five decimals. Exact while the value in 10^-5 units fits 53 bits; beyond,
// the value has no fraction left to round and the count is the truncated quotient.
double DigitCount(double value, int placeExponent);

// Appends columnCount columns from the columnValues of one sample.
void BuildNumberColumns(RenderState& state);
