// Reads one parameter at the command's current time: checkout, then check-in at once. The
// check-in runs whatever happened; its error counts only when the checkout succeeded.
#pragma once

#include <cstring>

#include "host/error_chain.h"
#include "sdk/pf_effect.h"

inline A_Err ReadParamNow(PF_InData* in_data, A_long index, PF_ParamDef& def) {
  std::memset(&def, 0, sizeof def);
  ErrorChain err;
  err.Then([&] {
    return in_data->inter.checkout_param(in_data->effect_ref, index, in_data->current_time, in_data->time_step,
                                         in_data->time_scale, &def);
  });
  err.Always([&] { return in_data->inter.checkin_param(in_data->effect_ref, &def); });
  return err.err();
}
