// "AEGP Effect Suite" (versions 2 and 3 share one table): AEGP effect references.
#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"

namespace hostsim {
namespace {

A_Err DisposeEffect(AEGP_EffectRefH effect) {
  return HostRelease("AEGP_DisposeEffect", [&]() -> A_Err {
    return Host::Current().aegp().effects.Dispose(effect) ? A_Err_NONE : A_Err_PARAMETER;
  });
}

const AEGP_EffectSuite3 kEffectSuite = {&DisposeEffect};

}  // namespace

void RegisterEffectSuite(Host& host) {
  for (A_long version : {2, 3}) host.suites().Add(kAEGPEffectSuite, version, &kEffectSuite);
}

}  // namespace hostsim
