/*
 * Copies a GL target into the output world from the origin, then has the host un-premultiply the
 * output.
 */
#include "render/show_target.h"

#include <GL/glew.h>

#include <algorithm>

PF_Err ShowTargetInOutput(PF_InData* in_data, const FrameBuffer& target, RenderState& state) {
  PF_EffectWorld& output = *state.output;
  // Same rows and row length, cut to the target's size.
  PF_EffectWorld overlap = output;
  // The limits are cut to the smaller of both sizes so the read-back never writes past the
  // output's rows.
  overlap.width = std::min<A_long>(output.width, target.colorTexture.width);
  overlap.height = std::min<A_long>(output.height, target.colorTexture.height);
  ReadBackFrameBuffer(target, state.bitDepth, &overlap, 0, 0, GL_COLOR_ATTACHMENT0);
  return in_data->utils->premultiply(in_data->effect_ref, false, &output);
}
