// "PF Handle Suite": host memory handles.
#include "hostsim/handle_store.h"
#include "hostsim/host.h"
#include "hostsim/suites/register.h"
#include "sdk/pf_suites.h"

namespace hostsim {
namespace {

HandleStore& Store() { return Host::Current().handles(); }

PF_Handle NewHandle(A_u_longlong size) {
  // A fault set on "host_new_handle" makes allocation fail with a null handle before the store is
  // touched.
  if (Host::Current().faults().Check("host_new_handle")) return nullptr;
  return Store().New(static_cast<std::size_t>(size));
}

void* LockHandle(PF_Handle h) {
  if (Host::Current().faults().Check("host_lock_handle")) return nullptr;
  return Store().Lock(h);
}

void UnlockHandle(PF_Handle h) { Store().Unlock(h); }
void DisposeHandle(PF_Handle h) {
  // A positive result from Dispose only raises a host warning, since this call has no error code
  // to return.
  if (Store().Dispose(h) > 0) Host::Current().Warn("host_dispose_handle: the handle is still locked");
}
A_u_longlong GetHandleSize(PF_Handle h) { return Store().Size(h); }

// Every resize call reports PF_Err_INTERNAL_STRUCT_DAMAGED and leaves the handle and the size
// pointer untouched.
PF_Err ResizeHandle(A_u_longlong, PF_Handle*) { return PF_Err_INTERNAL_STRUCT_DAMAGED; }

// The effect calls through this table by position, so the function order must follow the
// PF_HandleSuite1 field order.
const PF_HandleSuite1 kHandleSuite = {&NewHandle, &LockHandle, &UnlockHandle, &DisposeHandle, &GetHandleSize,
                                      &ResizeHandle};

}  // namespace

void RegisterHandleSuite(Host& host) { host.suites().Add(&kHandleSuite); }

}  // namespace hostsim
