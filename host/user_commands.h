#pragma once

#include "sdk/pf_effect.h"

// Carries out a button or a supervised parameter change (PF_Cmd_USER_CHANGED_PARAM).
PF_Err HandleUserChangedParam(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output, const PF_UserChangedParamExtra* extra);
