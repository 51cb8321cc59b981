#include "render/smart_render.h"

#include "animation/render_state.h"
#include "animation/render_state_preparation.h"
#include "host/error_chain.h"
#include "host/layer_queries.h"
#include "host/param_index.h"
#include "render/gl_targets.h"
#include "render/mode_passes.h"
#include "render/smart_pre_render.h"
#include "render/thread_gl_state.h"
#include "render/warnings.h"

PF_Err HandleSmartRender(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra) {
  const auto* preRender = static_cast<const PreRenderData*>(extra->input->pre_render_data);
  if (!preRender) return PF_Err_NONE;

  RenderState state;
  const PF_SmartRenderCallbacks& cb = *extra->cb;
  PF_ProgPtr ref = in_data->effect_ref;
  ErrorChain err;

  const A_long textureParam = preRender->textureParam;
  if (textureParam >= 1) {
    AEGP_LayerH layer = nullptr;
    err.Then([&] { return GetLayerFromParam(in_data, layer, textureParam); });
    if (layer) err.Then([&] { return cb.checkout_layer_pixels(ref, 0, &state.texture); });
  }
  if (!state.texture) {
    // What pre-render asked for under id 0 (the input, or a layer since removed) is handed back unread.
    PF_EffectWorld* unused = nullptr;
    err.Then([&] { return cb.checkout_layer_pixels(ref, 0, &unused); });
    err.Always([&] { return cb.checkin_layer_pixels(ref, 0); });
  }
  err.Then([&] { return cb.checkout_output(ref, &state.output); });

  if (state.output) {
    // The fill's error is not the frame's, but the final pass reads back only the pixels around
    // the counter and relies on the rest being clear: the output is cleared here instead.
    if (in_data->utils->fill(ref, nullptr, nullptr, state.output) != PF_Err_NONE)
      ClearWorldPixels(*state.output, extra->input->bitdepth);
    err.Then([&] { return PrepareRenderState(in_data, out_data, state, extra); });
    state.inData = in_data;
    state.outData = out_data;
    if (state.texture && !state.nothingToRender && err.ok()) {
      // Where GL is not to be had at all the frame stays cleared and the host is not told. Any
      // other failure of the pass (no context for this thread, targets that could not be made,
      // the host's un-premultiply, whatever code it returns) is the frame's error, or the host
      // would keep an undrawn frame as drawn; what the pass left in the output is cleared.
      PassResult pass;
      {
        const ScopedThreadGLRelease release;  // a pass that throws too
        pass = state.mode == MODE_NUMBERS ? RenderNumbersPass(in_data, out_data, state)
                                          : RenderTextPass(in_data, out_data, state);
      }
      if (!pass.withoutGL && pass.err != PF_Err_NONE) {
        ClearWorldPixels(*state.output, extra->input->bitdepth);
        err.Then([&] { return pass.err; });
      }
    }
    if (!state.silenceWarnings && err.ok()) err.Then([&] { return DrawWarnings(in_data, state); });
  }
  return err.err();
}
