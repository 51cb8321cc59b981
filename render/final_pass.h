#pragma once

#include "animation/render_state.h"
#include "render/draw_area.h"
#include "render/gl_targets.h"
#include "sdk/pf_effect.h"

// The column target for columns that cover `counter` (pixels of the output), of the output's size
// with msaaSamples samples. Only the part the final pass reads is cleared: the whole target where
// perspective or feather move pixels, else the counter with a margin.
FrameBuffer CreateColumnTarget(const RenderState& state, const PixelRect& counter);

// Resolves the column target, applies perspective and feather when asked for, reorders the
// channels for the host and reads the image back into the output world. Without perspective and
// feather only the pixels around `counter` are resolved, copied and read; the rest of the output
// stays as smart render cleared it. Owns and destroys columnTarget. Expects the thread's context
// current and blending off. Returns kTargetNotMade, reading nothing back, when a target it needs
// could not be made; 0 otherwise.
PF_Err RenderFinalPass(PF_InData* in_data, RenderState& state, FrameBuffer columnTarget, const PixelRect& counter);
