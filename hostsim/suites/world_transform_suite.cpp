// "PF World Transform Suite": compositing one world onto another.
#include "hostsim/host.h"
#include "hostsim/render/pixel_ops.h"
#include "hostsim/suites/register.h"
#include "sdk/pf_suites.h"

namespace hostsim {
namespace {

const PF_WorldTransformSuite1 kWorldTransformSuite = {&TransferRect};

}  // namespace

void RegisterWorldTransformSuite(Host& host) { host.suites().Add(&kWorldTransformSuite); }

}  // namespace hostsim
