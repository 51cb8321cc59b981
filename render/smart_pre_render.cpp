/*
 * Answers the host's smart pre-render call. Where the host supports it, the composition's flags
 * are mixed into the cache key. Then one layer is checked out under id 0: the mode's texture layer
 * when there is one, otherwise the effect input. Both result rectangles are widened to the
 * downsampled frame. The chosen parameter reaches smart render in a PreRenderData block that the
 * host frees through DeletePreRenderData.
 */
#include "render/smart_pre_render.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "host/error_chain.h"
#include "host/layer_queries.h"
#include "host/param_index.h"
#include "host/suite_handler.h"
#include "render/param_read.h"
#include "sdk/aegp_suites.h"

namespace {

// Hosts of interface version 13.9 and later offer a cache-key mix-in.
bool OffersGuidMixIn(const PF_InData* in_data, const PF_PreRenderExtra* extra) {
  const PF_SpecVersion v = in_data->version;
  // For example, 13.8 gives false and 14.0 gives true.
  const bool recent = v.major > 13 || (v.major == 13 && v.minor >= 9);
  return recent && extra->cb && extra->cb->GuidMixInPtr;
}

// Makes the host's render cache depend on the composition's switches (motion blur among them).
// Sets *early when the error must end pre-render at once.
A_Err MixInCompFlags(PF_InData* in_data, SuiteHandler& suites, PF_PreRenderExtra* extra, bool* early) {
  ErrorChain err;
  AEGP_LayerH layer = nullptr;
  AEGP_CompH comp = nullptr;
  err.Then([&] { return suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetEffectLayer(in_data->effect_ref, &layer); });
  // A missing layer or comp only adds its error to the caller's chain, and pre-render goes on; an
  // error with both in hand ends it.
  if (!layer) return err.err();
  err.Then([&] { return suites.Get<AEGP_LayerSuite13>().AEGP_GetLayerParentComp(layer, &comp); });
  if (!comp) return err.err();
  if (!err.ok()) {
    *early = true;
    return err.err();
  }
  A_u_long flags = 0;
  AEGP_CompFlags compFlags = 0;
  if (A_Err e = suites.Get<AEGP_CompSuite15>().AEGP_GetCompFlags(comp, &compFlags)) {
    *early = true;
    return e;
  }
  flags = static_cast<A_u_long>(compFlags);
  // The flags are split low byte first, so the key bytes do not depend on the host's byte order.
  const unsigned char bytes[4] = {static_cast<unsigned char>(flags), static_cast<unsigned char>(flags >> 8),
                                  static_cast<unsigned char>(flags >> 16), static_cast<unsigned char>(flags >> 24)};
  return extra->cb->GuidMixInPtr(in_data->effect_ref, sizeof bytes, bytes);
}

// An empty rectangle becomes the frame; any other grows to cover it (when the frame has a size).
void CoverFrame(PF_LRect& r, A_long w, A_long h) {
  // For example, {10, 10, 50, 50} with a 100 x 80 frame becomes {0, 0, 100, 80}, and {-20, 5, 120,
  // 60} becomes {-20, 0, 120, 80}.
  if (r.left >= r.right || r.top >= r.bottom) {
    r = {0, 0, w, h};
  } else if (w > 0 && h > 0) {
    r = {std::min(r.left, 0), std::min(r.top, 0), std::max(r.right, w), std::max(r.bottom, h)};
  }
}

}  // namespace

PF_Err HandleSmartPreRender(PF_InData* in_data, PF_OutData* /*out_data*/, PF_PreRenderExtra* extra) {
  SuiteHandler suites(in_data);
  ErrorChain err;

  if (OffersGuidMixIn(in_data, extra)) {
    bool early = false;
    const A_Err e = MixInCompFlags(in_data, suites, extra, &early);
    // An early error returns before any output is set, so no block is handed over.
    if (early) return e;
    err.Fail(e);
  }

  PF_RenderRequest request = extra->input->output_request;
  // Fully transparent pixels keep their colour, which the prepare shader's premultiply and
  // background fill then act on.
  request.preserve_rgb_of_zero_alpha = 1;
  // The horizontal factor serves both directions throughout.
  const double dsx = static_cast<double>(in_data->downsample_x.num) / in_data->downsample_x.den;

  PF_ParamDef mode;
  ReadParamNow(in_data, PARAM_MODE, mode, err);
  const bool glyphs = mode.u.pd.value == MODE_GLYPHS;
  // The Glyphs mode takes its texture from its own parameter.
  const A_long texParam = glyphs ? PARAM_SOURCE_TEXTURE_GLYPH : PARAM_SOURCE_TEXTURE;
  AEGP_LayerH layer = nullptr;
  err.Then([&] { return GetLayerFromParam(in_data, layer, texParam); });

  A_long checkoutParam = PARAM_INPUT;
  std::int32_t textureParam = 0;
  if (layer) {
    A_FloatRect bounds{0, 0, 0, 0};
    const A_Time now{in_data->current_time, in_data->time_scale};
    err.Then([&] {
      return suites.Get<AEGP_LayerSuite14>().AEGP_GetLayerMaskedBounds(layer, AEGP_LTimeMode_LayerTime, &now, &bounds);
    });
    // The Numbers texture is read only in its first two cell columns out of ten.
    const double f = mode.u.pd.value == MODE_NUMBERS ? 0.2 : 1.0;
    request.rect.left = static_cast<A_long>(std::floor(bounds.left));
    request.rect.top = static_cast<A_long>(std::floor(bounds.top));
    // Only the right edge is scaled by f and the downsample. For example, bounds from 0 to 1000 in
    // Numbers mode at dsx 0.5 give ceil(1000 * 0.2 * 0.5) = 100.
    request.rect.right = static_cast<A_long>(std::ceil(bounds.left + (bounds.right - bounds.left) * f * dsx));
    request.rect.bottom = static_cast<A_long>(std::ceil(bounds.bottom));
    checkoutParam = texParam;
    // A nonzero textureParam tells smart render to take the layer's pixels from id 0.
    textureParam = texParam;
  }

  PF_CheckoutResult checkout;
  err.Then([&] {
    return extra->cb->checkout_layer(in_data->effect_ref, checkoutParam, 0, &request, in_data->current_time,
                                     in_data->time_step, in_data->time_scale, &checkout);
  });

  // For example, a 1920 x 1080 layer at dsx 0.5 gives a 960 x 540 frame.
  const auto w = static_cast<A_long>(in_data->width * dsx);
  const auto h = static_cast<A_long>(in_data->height * dsx);
  CoverFrame(extra->output->result_rect, w, h);
  CoverFrame(extra->output->max_result_rect, w, h);

  auto* block = new (std::nothrow) PreRenderData{textureParam};
  // Without the block, smart render would find no pre-render data and draw nothing.
  if (!block) return PF_Err_OUT_OF_MEMORY;
  extra->output->pre_render_data = block;
  extra->output->delete_pre_render_data_func = &DeletePreRenderData;
  extra->output->flags = PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS;
  // The chain's error is returned even though the output has been filled in.
  return err.err();
}

// Deleting null does nothing, as the header promises.
void DeletePreRenderData(void* block) { delete static_cast<PreRenderData*>(block); }
