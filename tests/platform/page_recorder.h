// Records the web pages the effect opens, where each system sends them (tests/platform/): on Linux
// the stand-in host's page hook; on Windows the effect's own ShellExecuteA calls, caught at its
// imports for the recorder's life, so that no page is opened and no system setting changes.
#pragma once

#include <string>
#include <vector>

namespace hostsim {
class Host;
}

class PageRecorder {
 public:
  PageRecorder();
  ~PageRecorder();
  PageRecorder(const PageRecorder&) = delete;
  PageRecorder& operator=(const PageRecorder&) = delete;

  // The addresses opened since the recorder was made; on Windows a call that is not the plain
  // opening of a page comes as the whole call.
  std::vector<std::string> Opened(const hostsim::Host& host) const;
};
