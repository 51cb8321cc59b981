#pragma once

#include "sdk/pf_effect.h"

// Declares every parameter to the host (PF_Cmd_PARAMS_SETUP).
PF_Err HandleParamsSetup(PF_InData* in_data, PF_OutData* out_data);
