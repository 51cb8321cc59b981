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
  AEGP_EffectRefH effect = nullptr;
  ErrorChain chain;
  chain.Then([&] {
    return suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect);
  });
  if (!effect) return chain.err();

  const auto dispose = [&] { return suites.Get<AEGP_EffectSuite2>().AEGP_DisposeEffect(effect); };
  try {
    body(effect, chain);
  } catch (const A_Err&) {
    dispose();
    throw;
  }
  chain.Always(dispose);
  return chain.err();
}
