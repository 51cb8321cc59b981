#include "render/smart_render.h"

PF_Err HandleSmartRender(PF_InData* /*in_data*/, PF_OutData* /*out_data*/, PF_SmartRenderExtra* /*extra*/) {
  return PF_Err_NONE;
}
