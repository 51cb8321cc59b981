#pragma once

#include "sdk/pf_effect.h"

// Renders one frame (PF_Cmd_SMART_RENDER); runs while RenderMutex is held.
PF_Err HandleSmartRender(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra);
