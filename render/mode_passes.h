// The GPU pass of each mode. Each returns 512 (PF_Err_INTERNAL_STRUCT_DAMAGED) when the calling
// thread has no usable GL state, which smart render does not pass on; kTargetNotMade when a target
// or texture the frame needs could not be made, with nothing read back into the output; 0 otherwise.
#pragma once

#include "animation/render_state.h"
#include "sdk/pf_effect.h"

PF_Err RenderNumbersPass(PF_InData* in_data, PF_OutData* out_data, RenderState& state);
PF_Err RenderTextPass(PF_InData* in_data, PF_OutData* out_data, RenderState& state);
