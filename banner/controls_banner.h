#pragma once

#include "sdk/pf_effect.h"

// Draws the banner into the effect controls (PF_Cmd_EVENT with PF_Event_DRAW).
PF_Err DrawControlsBanner(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output, PF_EventExtra* extra);
