// Commands that work on the effect's own instance through an AEGP effect reference.
#pragma once

#include "host/error_chain.h"
#include "host/suite_handler.h"
#include "sdk/aegp_suites.h"

// Obtains the reference, runs body(effect, chain) and disposes the reference, also when body
// throws a host error code (which then goes on). Without a reference body does not run.
// Returns the chain's first error, the disposal's included.
template <class Body>
A_Err WithOwnEffect(PF_InData* in_data, SuiteHandler& suites, Body&& body) {
  // The suite that disposes of the reference is at hand before there is one to dispose of.
  const auto& effects = suites.Get<AEGP_EffectSuite2>();
  AEGP_EffectRefH effect = nullptr;
  ErrorChain chain;
  chain.Then([&] {
    return suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect);
  });
  if (!effect) return chain.err();

  {
    const ReleaseOnThrow disposeOnThrow([&] { return effects.AEGP_DisposeEffect(effect); });
    body(effect, chain);
  }
  chain.Always([&] { return effects.AEGP_DisposeEffect(effect); });
  return chain.err();
}
