// The layout of the frame's mode: in Numbers the number and its column counts; in Text and Glyphs
// the stagger, order, spin, randomisation and easing settings and one character strip per column.
#pragma once

#include "animation/render_state.h"
#include "sdk/pf_effect.h"

// params holds PARAM_COUNT definitions indexed by ParamIndex; state.mode is set and its character
// lists are empty. Always returns 0.
A_Err PrepareModeSettings(A_long timeStep, const PF_ParamDef* params, RenderState& state);

// Fills probe.stripPosition from column's strip; a character the strip lacks becomes the space
// (its position when the strip has one; otherwise the probe keeps its position). A column without
// a strip leaves the probe as it is.
void FindCharacterCell(const RenderState& state, CharacterCell& probe, std::int32_t column);
