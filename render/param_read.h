// Reads one parameter at the command's current time: checkout, then check-in at once. The
// check-in runs whatever happened; its error counts only when the checkout succeeded.
#pragma once

#include <cstring>

#include "host/error_chain.h"
#include "sdk/pf_effect.h"

// Within a chain: the checkout runs only while the chain is clean, the check-in always, so a
// parameter is handed back even after an earlier failure. def reads as zero when nothing came.
inline void ReadParamNow(PF_InData* in_data, A_long index, PF_ParamDef& def, ErrorChain& err) {
  std::memset(&def, 0, sizeof def);
  err.Then([&] {
    return in_data->inter.checkout_param(in_data->effect_ref, index, in_data->current_time, in_data->time_step,
                                         in_data->time_scale, &def);
  });
  err.Always([&] { return in_data->inter.checkin_param(in_data->effect_ref, &def); });
}

inline A_Err ReadParamNow(PF_InData* in_data, A_long index, PF_ParamDef& def) {
  ErrorChain err;
  ReadParamNow(in_data, index, def, err);
  return err.err();
}
