// The GPU pass of each mode.
#pragma once

#include "animation/render_state.h"
#include "sdk/pf_effect.h"

// What a pass answers. GL not to be had at all is the effect's own outcome, apart from every host
// code: a host call in the pass may return any code, 512 included, and that is the frame's error.
struct PassResult {
  bool withoutGL = false;    // no global context: nothing was drawn, and the frame stays cleared
  PF_Err err = PF_Err_NONE;  // otherwise the frame's error: PF_Err_OUT_OF_MEMORY when GL exists but
                             // the thread has no usable context, kTargetNotMade when a target or
                             // texture could not be made (nothing read back), a host call's error
};

PassResult RenderNumbersPass(PF_InData* in_data, PF_OutData* out_data, RenderState& state);
PassResult RenderTextPass(PF_InData* in_data, PF_OutData* out_data, RenderState& state);
