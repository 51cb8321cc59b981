// "AEGP Utility Suite" (versions 7 and 11 share one table): undo groups and host scripts.
#include <cstring>
#include <string>

#include "hostsim/scripting/script_engine.h"
#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"

namespace hostsim {
namespace {

A_Err StartUndoGroup(const A_char* name) {
  return HostCall("AEGP_StartUndoGroup", [&]() -> A_Err {
    if (!name) return A_Err_PARAMETER;
    Host::Current().undo().StartGroup(name);
    return A_Err_NONE;
  });
}

// Ending a group is a release: the group ends whatever the test makes the call report.
A_Err EndUndoGroup() {
  return HostRelease("AEGP_EndUndoGroup", []() -> A_Err {
    if (Host::Current().undo().EndGroup()) return A_Err_NONE;
    Host::Current().Warn("AEGP_EndUndoGroup without an open undo group");
    return A_Err_PARAMETER;
  });
}

AEGP_MemHandle NewText(const std::string& text) {
  MemoryBlock block;
  block.bytes.assign(text.begin(), text.end());
  block.bytes.push_back(0);
  return reinterpret_cast<AEGP_MemHandle>(Host::Current().aegp().memory.New(std::move(block)));
}

// Runs the script now; what it schedules runs when the host is next idle.
A_Err ExecuteScript(AEGP_PluginID plugin_id, const A_char* script, A_Boolean, AEGP_MemHandle* result,
                    AEGP_MemHandle* error) {
  return HostCall("AEGP_ExecuteScript", [&]() -> A_Err {
    NotePluginId("AEGP_ExecuteScript", plugin_id);
    if (!script) return A_Err_PARAMETER;
    Host::Current().RecordScript(script);
    std::string text;
    const bool ok = Host::Current().scripting().Run(script, &text);
    if (result) *result = NewText("");
    if (error) *error = NewText(ok ? "" : text);
    return ok ? A_Err_NONE : A_Err_GENERIC;
  });
}

const AEGP_UtilitySuite11 kUtilitySuite = {&StartUndoGroup, &EndUndoGroup, &ExecuteScript};

}  // namespace

void RegisterUtilitySuite(Host& host) {
  for (A_long version : {7, 11}) host.suites().Add(kAEGPUtilitySuite, version, &kUtilitySuite);
}

}  // namespace hostsim
