// "AEGP Layer Suite" (versions 11, 13, 14 share one table): layer switches, ids and compositions.
#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"

namespace hostsim {
namespace {

// A layer handle is a raw Layer pointer; callers check it only for null, with no lookup.
Layer* AsLayer(AEGP_LayerH layer) { return reinterpret_cast<Layer*>(layer); }

A_Err GetLayerParentComp(AEGP_LayerH layer, AEGP_CompH* comp) {
  return HostCall("AEGP_GetLayerParentComp", [&]() -> A_Err {
    if (!layer || !comp) return A_Err_PARAMETER;
    *comp = reinterpret_cast<AEGP_CompH>(AsLayer(layer)->parentComp);
    return A_Err_NONE;
  });
}

A_Err GetLayerFromLayerID(AEGP_CompH comp, AEGP_LayerIDVal id, AEGP_LayerH* layer) {
  return HostCall("AEGP_GetLayerFromLayerID", [&]() -> A_Err {
    if (!comp || !layer) return A_Err_PARAMETER;
    *layer = reinterpret_cast<AEGP_LayerH>(reinterpret_cast<Composition*>(comp)->FindLayer(id));
    return A_Err_NONE;
  });
}

A_Err GetLayerFlags(AEGP_LayerH layer, AEGP_LayerFlags* flags) {
  return HostCall("AEGP_GetLayerFlags", [&]() -> A_Err {
    if (!layer || !flags) return A_Err_PARAMETER;
    *flags = AsLayer(layer)->flags;
    return A_Err_NONE;
  });
}

A_Err GetLayerMaskedBounds(AEGP_LayerH layer, AEGP_LTimeMode time_mode, const A_Time* time, A_FloatRect* bounds) {
  return HostCall("AEGP_GetLayerMaskedBounds", [&]() -> A_Err {
    // A time is required, but nothing below depends on it.
    if (!layer || !time || !bounds || !ValidTimeMode(time_mode)) return A_Err_PARAMETER;
    // Without masks the bounds are the layer's source frame.
    const Layer& l = *AsLayer(layer);
    // Explicit mask bounds take precedence over any source or comp size.
    if (l.maskBounds) {
      *bounds = *l.maskBounds;
      return A_Err_NONE;
    }
    // A layer without a source uses its composition's size, and with neither the bounds are all
    // zero. For example, a 1920 by 1080 source gives {0, 0, 1920, 1080}.
    const Item* size = l.source ? l.source : l.parentComp;
    *bounds = A_FloatRect{0, 0, size ? double(size->width) : 0.0, size ? double(size->height) : 0.0};
    return A_Err_NONE;
  });
}

A_Err GetLayerID(AEGP_LayerH layer, AEGP_LayerIDVal* id) {
  return HostCall("AEGP_GetLayerID", [&]() -> A_Err {
    if (!layer || !id) return A_Err_PARAMETER;
    *id = AsLayer(layer)->id;
    return A_Err_NONE;
  });
}

A_Err GetLayerSourceItem(AEGP_LayerH layer, AEGP_ItemH* item) {
  return HostCall("AEGP_GetLayerSourceItem", [&]() -> A_Err {
    if (!layer || !item) return A_Err_PARAMETER;
    *item = reinterpret_cast<AEGP_ItemH>(AsLayer(layer)->source);
    return A_Err_NONE;
  });
}

const AEGP_LayerSuite13 kLayerSuite = {&GetLayerParentComp, &GetLayerFromLayerID, &GetLayerFlags,
                                       &GetLayerMaskedBounds, &GetLayerID, &GetLayerSourceItem};

}  // namespace

void RegisterLayerSuite(Host& host) {
  // One table serves versions 11, 13 and 14, so an effect asking for any of these gets the same
  // six functions.
  for (A_long version : {11, 13, 14}) host.suites().Add(kAEGPLayerSuite, version, &kLayerSuite);
}

}  // namespace hostsim
