#include "render/smart_pre_render.h"

PF_Err HandleSmartPreRender(PF_InData* /*in_data*/, PF_OutData* /*out_data*/, PF_PreRenderExtra* /*extra*/) {
  return PF_Err_NONE;
}
