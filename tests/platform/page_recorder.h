// Records the web pages the effect opens, where each system sends them (tests/platform/): on Linux
// the stand-in host's page hook; on Windows the handler of https addresses that ShellExecuteA
// starts, replaced by a recorder for the recorder's life.
#pragma once

#include <string>
#include <vector>

#include "hostsim/host.h"

class PageRecorder {
 public:
  PageRecorder();
  ~PageRecorder();
  PageRecorder(const PageRecorder&) = delete;
  PageRecorder& operator=(const PageRecorder&) = delete;

  // The addresses opened so far, waiting a while for `expected` of them (a handler runs apart).
  std::vector<std::string> Opened(const hostsim::Host& host, std::size_t expected) const;

 private:
  std::string file_;      // where the Windows handler writes
  std::string previous_;  // the handler it stands in for
  bool hadPrevious_ = false;
};
