// Host undo groups around a command's changes.
#pragma once

#include "host/error_chain.h"

// Runs body() inside the host undo group `name`. Once begun, the group is ended on every path, a
// failed call or a thrown code included: an open group would fold the user's later, unrelated
// changes into this step. The end call's error counts only when nothing failed before.
template <class UtilitySuite, class Body>
void RunInUndoGroup(const UtilitySuite& utility, ErrorChain& chain, const char* name, Body&& body) {
  chain.Then([&] { return utility.AEGP_StartUndoGroup(name); });
  if (!chain.ok()) return;
  const ReleaseOnThrow endOnThrow([&] { return utility.AEGP_EndUndoGroup(); });
  body();
  chain.Always([&] { return utility.AEGP_EndUndoGroup(); });
}
