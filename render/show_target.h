// Shows a target as it is in the output world: the debug views of the mode passes.
#pragma once

#include "animation/render_state.h"
#include "render/gl_targets.h"
#include "sdk/pf_effect.h"

// Reads the target into the output world with no channel reordering, then has the host
// un-premultiply the output, whose error is returned. Only the rectangle both share is read: output pixels beyond the
// target keep what smart render cleared them to, rather than whatever GL leaves there.
PF_Err ShowTargetInOutput(PF_InData* in_data, const FrameBuffer& target, RenderState& state);
