/*
 * Sets up the effect once per load. It reports the packed version and output flags, and it
 * allocates a zeroed GlobalData block in a host handle.
 */
#include "host/global_setup.h"

#include <cstring>

#include "host/global_data.h"
#include "host/out_flags.h"
#include "host/suite_handler.h"
#include "host/version.h"
#include "sdk/pf_suites.h"

namespace {
constexpr A_long kPremiereAppId = static_cast<A_long>(FourCharCode("PrMr"));
}

PF_Err HandleGlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
  out_data->my_version = kEffectVersion;
  out_data->out_flags = kEffectOutFlags;
  out_data->out_flags2 = kEffectOutFlags2;
  // In the host whose id is this four-char code, the obsolete flag replaces all other output
  // flags.
  if (in_data->appl_id == kPremiereAppId) out_data->out_flags = PF_OutFlag_I_AM_OBSOLETE;

  SuiteHandler suites(in_data);
  const auto& handles = suites.Get<PF_HandleSuite1>();
  out_data->global_data = handles.host_new_handle(sizeof(GlobalData));
  // The handle is locked only when it was allocated.
  auto* data = out_data->global_data ? static_cast<GlobalData*>(handles.host_lock_handle(out_data->global_data))
                                     : nullptr;
  if (!data) return PF_Err_NONE;
  // Starts every field of the global data at zero.
  std::memset(static_cast<void*>(data), 0, sizeof *data);
  return PF_Err_NONE;
}

PF_Err HandleGlobalSetdown(PF_InData* in_data) {
  SuiteHandler suites(in_data);
  const auto& handles = suites.Get<PF_HandleSuite1>();
  if (in_data->global_data) handles.host_lock_handle(in_data->global_data);
  return PF_Err_NONE;
}
