#pragma once

#include <cstdint>

#include "sdk/pf_effect.h"

// What pre-render hands to smart render: the layer parameter checked out under id 0, or 0 when
// the effect's input was checked out instead. The host owns the block until it calls
// DeletePreRenderData.
struct PreRenderData {
  std::int32_t textureParam;
};

// Tells the host which pixels the render needs and produces (PF_Cmd_SMART_PRE_RENDER).
PF_Err HandleSmartPreRender(PF_InData* in_data, PF_OutData* out_data, PF_PreRenderExtra* extra);

// Frees a PreRenderData block; does nothing for null.
void DeletePreRenderData(void* block);
