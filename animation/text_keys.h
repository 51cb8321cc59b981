// Text keys: the markers on the effect's own layer, whose comments are the texts to show.
// For every column at its own (staggered) time: the two keys around it, the spin between their
// characters, the eased progress and a motion-blur amount.
#pragma once

#include <cstdint>
#include <vector>

#include "animation/render_state.h"
#include "sdk/pf_effect.h"

// The rank of every column under an OrderModifier; rank 0 reaches each key first.
std::vector<std::int32_t> ColumnRanks(std::int32_t columns, std::int32_t orderModifier, std::int32_t orderSeed);

// Appends one ColumnValue per column, left to right, and sets keyCount; a layer without markers
// gets none and sets noKeys and nothingToRender. Every key is read from the host once per call.
A_Err EvaluateTextKeys(PF_InData* in_data, RenderState& state);
