#pragma once

#include "animation/render_state.h"
#include "render/gl_targets.h"
#include "sdk/pf_effect.h"

// Resolves the column target, applies perspective and feather when asked for, reorders the
// channels for the host and reads the image back into the output world. Owns and destroys
// columnTarget. Expects the thread's context current and blending off. Always returns 0.
PF_Err RenderFinalPass(PF_InData* in_data, RenderState& state, FrameBuffer columnTarget);
