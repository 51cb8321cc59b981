#pragma once

#include "sdk/pf_effect.h"

// Shows, hides, enables and disables the controls for the current settings (PF_Cmd_UPDATE_PARAMS_UI).
PF_Err HandleUpdateParamsUI(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
