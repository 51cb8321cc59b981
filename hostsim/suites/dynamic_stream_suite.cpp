// "AEGP Dynamic Stream Suite": the dynamic flags (hidden, disabled) of effect parameter streams.
#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"
#include "hostsim/suites/stream_values.h"

namespace hostsim {
namespace {

// Resolves the handle through the host's AEGP stream table. The result is null for an unknown
// handle, or whenever EffectStreamOf yields none.
Stream* EffectStream(AEGP_StreamRefH stream) {
  const StreamRef* ref = Host::Current().aegp().streams.Find(stream);
  return ref ? EffectStreamOf(*ref) : nullptr;
}

A_Err GetDynamicStreamFlags(AEGP_StreamRefH stream, AEGP_DynStreamFlags* flags) {
  return HostCall("AEGP_GetDynamicStreamFlags", [&]() -> A_Err {
    Stream* s = EffectStream(stream);
    if (!s || !flags) return A_Err_PARAMETER;
    *flags = s->dynamicFlags;
    return A_Err_NONE;
  });
}

A_Err SetDynamicStreamFlag(AEGP_StreamRefH stream, AEGP_DynStreamFlags one_flag, A_Boolean undoable, A_Boolean set) {
  return HostCall("AEGP_SetDynamicStreamFlag", [&]() -> A_Err {
    Stream* s = EffectStream(stream);
    if (!s) return A_Err_PARAMETER;
    // Only these two flags may be changed by a plug-in.
    if (one_flag != AEGP_DynStreamFlag_HIDDEN && one_flag != AEGP_DynStreamFlag_DISABLED) return A_Err_PARAMETER;
    // Setting ORs the flag in and clearing masks it out. For example, setting HIDDEN on flags that
    // already hold DISABLED keeps both.
    s->dynamicFlags = set ? (s->dynamicFlags | one_flag) : (s->dynamicFlags & ~one_flag);
    // An undo entry is recorded only when undoable is true, after the flag has changed. Its name
    // depends on which flag was changed.
    if (undoable) Host::Current().undo().Record(one_flag == AEGP_DynStreamFlag_HIDDEN ? "Hide Property" : "Disable Property");
    return A_Err_NONE;
  });
}

// The get and set functions share one table, registered under this suite's name and version.
const AEGP_DynamicStreamSuite2 kDynamicStreamSuite = {&GetDynamicStreamFlags, &SetDynamicStreamFlag};

}  // namespace

void RegisterDynamicStreamSuite(Host& host) { host.suites().Add(&kDynamicStreamSuite); }

}  // namespace hostsim
