// Fills one smart render's RenderState from the parameters at the current time: the scaled
// settings, the motion-blur switches, the mode's layout and the keys (text keys, or the "Number"
// keyframes sampled one frame apart to give every column its blur).
#pragma once

#include "animation/render_state.h"
#include "sdk/pf_effect.h"

// state is fresh with output set (texture may be null). Throws 13 (with the host message) when the
// PF World Suite is missing, 516 for any other missing suite; otherwise returns the first host error.
A_Err PrepareRenderState(PF_InData* in_data, PF_OutData* out_data, RenderState& state,
                         const PF_SmartRenderExtra* extra);

// Sets on when both the effect's layer and its composition have motion blur switched on; never
// clears it.
A_Err IsMotionBlurOn(PF_InData* in_data, bool& on);
