#include "host/user_commands.h"

PF_Err HandleUserChangedParam(PF_InData* /*in_data*/, PF_OutData* /*out_data*/, PF_ParamDef* /*params*/[], PF_LayerDef* /*output*/, const PF_UserChangedParamExtra* /*extra*/) {
  return PF_Err_NONE;
}
