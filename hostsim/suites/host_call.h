// The frame of every AEGP and PF suite function of the stand-in host: the named call can be made
// to fail from a test, and no C++ exception crosses back into the effect.
#pragma once

#include <cmath>
#include <string>
#include <utility>

#include "hostsim/host.h"

namespace hostsim {

// `detail` gives the call's detail for the fault log (Faults::Check); it runs before the call is
// checked.
template <class Detail, class Body>
A_Err HostCall(const char* name, Detail&& detail, Body&& body) noexcept {
  try {
    if (A_Err e = Host::Current().faults().Check(name, detail())) return e;
    return body();
  } catch (...) {
    return A_Err_GENERIC;
  }
}

template <class Body>
A_Err HostCall(const char* name, Body&& body) noexcept {
  return HostCall(name, [] { return std::string(); }, std::forward<Body>(body));
}

// A release call: the record is released whatever the test makes the call report, so a failed
// release shows up in the effect's result and not as a leak in the host.
template <class Body>
A_Err HostRelease(const char* name, Body&& body) noexcept {
  try {
    const A_Err err = body();
    if (A_Err e = Host::Current().faults().Check(name)) return e;
    return err;
  } catch (...) {
    return A_Err_GENERIC;
  }
}

// The effect has no AEGP plug-in id and passes 0; anything else is worth a host warning.
inline void NotePluginId(const char* call, AEGP_PluginID id) {
  if (id != 0) Host::Current().Warn(std::string(call) + " was given plug-in id " + std::to_string(id));
}

// The host's time scale for a composition's keyframe and marker times.
inline A_Time CompTime(const Composition* comp, double seconds) {
  const A_u_long scale = comp ? comp->TimeScale() : 1;
  return A_Time{static_cast<A_long>(std::llround(seconds * scale)), scale};
}

// A new memory handle holding text as zero-terminated UTF-16 (Memory suite).
AEGP_MemHandle NewUTF16MemHandle(const std::u16string& text);

inline bool ValidTimeMode(AEGP_LTimeMode mode) {
  return mode == AEGP_LTimeMode_LayerTime || mode == AEGP_LTimeMode_CompTime;
}

}  // namespace hostsim
