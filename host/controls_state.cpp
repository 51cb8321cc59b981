#include "host/controls_state.h"

PF_Err HandleUpdateParamsUI(PF_InData* /*in_data*/, PF_OutData* /*out_data*/, PF_ParamDef* /*params*/[], PF_LayerDef* /*output*/) {
  return PF_Err_NONE;
}
