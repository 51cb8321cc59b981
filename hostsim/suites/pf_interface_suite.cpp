// "AEGP PF Interface Suite": from the effect's own reference to its layer and an AEGP effect.
#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"

namespace hostsim {
namespace {

// The effect reference is the EffectInstance pointer itself, and callers check it only for null.
EffectInstance* Instance(PF_ProgPtr effect_ref) { return static_cast<EffectInstance*>(effect_ref); }

A_Err GetEffectLayer(PF_ProgPtr effect_ref, AEGP_LayerH* layer) {
  return HostCall("AEGP_GetEffectLayer", [&]() -> A_Err {
    if (!Instance(effect_ref) || !layer) return A_Err_PARAMETER;
    *layer = reinterpret_cast<AEGP_LayerH>(Instance(effect_ref)->layer);
    return A_Err_NONE;
  });
}

A_Err GetNewEffectForEffect(AEGP_PluginID plugin_id, PF_ProgPtr effect_ref, AEGP_EffectRefH* effect) {
  return HostCall("AEGP_GetNewEffectForEffect", [&]() -> A_Err {
    NotePluginId("AEGP_GetNewEffectForEffect", plugin_id);
    if (!Instance(effect_ref) || !effect) return A_Err_PARAMETER;
    *effect = reinterpret_cast<AEGP_EffectRefH>(Host::Current().aegp().effects.New(EffectRef{Instance(effect_ref)}));
    return A_Err_NONE;
  });
}

const AEGP_PFInterfaceSuite1 kPFInterfaceSuite = {&GetEffectLayer, &GetNewEffectForEffect};

}  // namespace

void RegisterPFInterfaceSuite(Host& host) { host.suites().Add(&kPFInterfaceSuite); }

}  // namespace hostsim
