// The host's undo history: every recorded change is a step of its own unless an undo group is
// open, in which case it joins the outermost open group; a group is one step however much it holds.
#pragma once

#include <string>
#include <vector>

namespace hostsim {

struct UndoStep {
  std::string name;
  std::vector<std::string> changes;
  bool open = false;  // a group not yet ended
};

class UndoHistory {
 public:
  void StartGroup(const std::string& name);
  // False when no group is open.
  bool EndGroup();
  void Record(const std::string& change);
  int openGroups() const { return depth_; }
  const std::vector<UndoStep>& steps() const { return steps_; }
  void Clear();

 private:
  std::vector<UndoStep> steps_;
  int depth_ = 0;
};

}  // namespace hostsim
