// A parameter's value as a number, whatever its kind (slider, float slider, popup, checkbox).
#pragma once

#include "sdk/pf_effect.h"

inline double ParamNumber(const PF_ParamDef& def) {
  switch (def.param_type) {
    case PF_Param_FLOAT_SLIDER:
      return def.u.fs_d.value;
    case PF_Param_SLIDER:
      return def.u.sd.value;
    case PF_Param_POPUP:
      return def.u.pd.value;
    case PF_Param_CHECKBOX:
      return def.u.bd.value;
    default:
      return 0.0;
  }
}

inline A_long ParamInt(const PF_ParamDef& def) { return static_cast<A_long>(ParamNumber(def)); }
inline bool ParamOn(const PF_ParamDef& def) { return ParamNumber(def) != 0.0; }
