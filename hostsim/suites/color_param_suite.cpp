// "PF ColorParamSuite" 1: a colour parameter's value as floating-point channels.
#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"
#include "sdk/pf_suites.h"

namespace hostsim {
namespace {

// Converts the colour parameter's 8-bit channels to floats by dividing by 255; for example, red
// 128 becomes about 0.502.
PF_Err GetFloatingPointColorFromColorDef(PF_ProgPtr, const PF_ParamDef* color_def, PF_PixelFloat* float_color) {
  return HostCall("PF_GetFloatingPointColorFromColorDef", [&]() -> A_Err {
    // A null pointer, or a parameter that is not a colour, is rejected before the union is read.
    if (!color_def || !float_color || color_def->param_type != PF_Param_COLOR) return PF_Err_BAD_CALLBACK_PARAM;
    const PF_Pixel8& c = color_def->u.cd.value;
    *float_color = PF_PixelFloat{c.alpha / 255.0f, c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f};
    return PF_Err_NONE;
  });
}

const PF_ColorParamSuite1 kColorParamSuite = {&GetFloatingPointColorFromColorDef};

}  // namespace

void RegisterColorParamSuite(Host& host) { host.suites().Add(&kColorParamSuite); }

}  // namespace hostsim
