#pragma once

#include "sdk/pf_effect.h"

// Tells the host which pixels the render needs and produces (PF_Cmd_SMART_PRE_RENDER).
PF_Err HandleSmartPreRender(PF_InData* in_data, PF_OutData* out_data, PF_PreRenderExtra* extra);
