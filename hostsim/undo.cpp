#include "hostsim/undo.h"

namespace hostsim {

void UndoHistory::StartGroup(const std::string& name) {
  // Nested groups fold into the outer one, which names the step. The step exists before the
  // group counts as open, so running out of memory here opens nothing.
  if (depth_ == 0) steps_.push_back({name, {}, true});
  ++depth_;
}

bool UndoHistory::EndGroup() {
  if (depth_ == 0) return false;
  if (--depth_ == 0) steps_.back().open = false;
  return true;
}

void UndoHistory::Record(const std::string& change) {
  if (depth_ > 0)
    steps_.back().changes.push_back(change);
  else
    steps_.push_back({change, {change}, false});
}

void UndoHistory::Clear() {
  steps_.clear();
  depth_ = 0;
}

}  // namespace hostsim
