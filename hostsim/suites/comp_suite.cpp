// "AEGP Comp Suite" (versions 15 and 19 share one table): composition switches and items.
#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"

namespace hostsim {
namespace {

// An AEGP_CompH is the Composition pointer itself, cast to the handle type.
Composition* AsComp(AEGP_CompH comp) { return reinterpret_cast<Composition*>(comp); }

A_Err GetCompFlags(AEGP_CompH comp, AEGP_CompFlags* flags) {
  return HostCall("AEGP_GetCompFlags", [&]() -> A_Err {
    if (!comp || !flags) return A_Err_PARAMETER;
    *flags = AsComp(comp)->flags;
    return A_Err_NONE;
  });
}

A_Err GetItemFromComp(AEGP_CompH comp, AEGP_ItemH* item) {
  return HostCall("AEGP_GetItemFromComp", [&]() -> A_Err {
    if (!comp || !item) return A_Err_PARAMETER;
    *item = reinterpret_cast<AEGP_ItemH>(static_cast<Item*>(AsComp(comp)));
    return A_Err_NONE;
  });
}

const AEGP_CompSuite19 kCompSuite = {&GetCompFlags, &GetItemFromComp};

}  // namespace

void RegisterCompSuite(Host& host) {
  // The same table is registered under both versions, so acquiring 15 or 19 returns the same
  // pointer, and each version is counted separately for release.
  for (A_long version : {15, 19}) host.suites().Add(kAEGPCompSuite, version, &kCompSuite);
}

}  // namespace hostsim
