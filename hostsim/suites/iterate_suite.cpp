// "AEGP Iterate Suite": runs the effect's callback for many indices on the host's threads.
#include <algorithm>
#include <atomic>

#include "hostsim/host.h"
#include "hostsim/suites/register.h"
#include "hostsim/thread_pool.h"
#include "sdk/aegp_suites.h"

namespace hostsim {
namespace {

A_Err GetNumThreads(A_long* num_threads) {
  if (A_Err e = Host::Current().faults().Check("AEGP_GetNumThreads")) return e;
  if (!num_threads) return A_Err_PARAMETER;
  *num_threads = Host::Current().iterationThreads().size();
  return A_Err_NONE;
}

A_Err IterateGeneric(A_long iterations, void* refcon, AEGP_IterateFunc fn) {
  if (A_Err e = Host::Current().faults().Check("AEGP_IterateGeneric")) return e;
  if (!fn || iterations < 0) return A_Err_PARAMETER;
  // Only the first nonzero error is kept: compare_exchange_strong succeeds only while the value is
  // still A_Err_NONE. For example, if one thread reports 5 and another later reports 7, the result
  // stays 5.
  std::atomic<A_Err> first{A_Err_NONE};
  Host::Current().iterationThreads().RunAll(iterations, [&](int thread, int i) {
    const A_Err e = fn(refcon, thread, i, iterations);
    A_Err none = A_Err_NONE;
    if (e) first.compare_exchange_strong(none, e);
  });
  // An error does not stop the other iterations in this lambda; the recorded first error, or
  // A_Err_NONE, is returned after RunAll.
  return first.load();
}

const AEGP_IterateSuite1 kIterateSuite = {&GetNumThreads, &IterateGeneric};

}  // namespace

void RegisterIterateSuite(Host& host) { host.suites().Add(&kIterateSuite); }

}  // namespace hostsim
