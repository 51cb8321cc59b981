// "PF Param Utils Suite" 3: the effect changes how a parameter is shown (name, UI flags, flags).
#include <cstring>

#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"
#include "sdk/pf_suites.h"

namespace hostsim {
namespace {

PF_Err UpdateParamUI(PF_ProgPtr effect_ref, A_long index, const PF_ParamDef* def) {
  return HostCall("PF_UpdateParamUI", [&]() -> A_Err {
    auto* instance = static_cast<EffectInstance*>(effect_ref);
    // Index 0 and any index past the last stream are rejected.
    if (!instance || !def || index < 1 || index >= static_cast<A_long>(instance->streams.size()))
      return PF_Err_BAD_CALLBACK_PARAM;
    Stream& s = instance->streams[static_cast<size_t>(index)];
    // A parameter's type cannot be changed through this call; a mismatched def is rejected.
    if (def->param_type != s.def.param_type) return PF_Err_BAD_CALLBACK_PARAM;
    // Only the UI flags, flags and name are taken from def; all other fields of the stored
    // definition stay as they were.
    s.def.ui_flags = def->ui_flags;
    s.def.flags = def->flags;
    std::memcpy(s.def.name, def->name, sizeof s.def.name);
    // The whole name buffer is copied, then its last byte is forced to zero, so the stored name is
    // terminated even if the effect's was not.
    s.def.name[sizeof s.def.name - 1] = '\0';
    return PF_Err_NONE;
  });
}

const PF_ParamUtilsSuite3 kParamUtilsSuite = {&UpdateParamUI};

}  // namespace

void RegisterParamUtilsSuite(Host& host) { host.suites().Add(&kParamUtilsSuite); }

}  // namespace hostsim
