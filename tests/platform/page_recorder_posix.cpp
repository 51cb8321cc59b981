/*
 * Outside Windows the recorder keeps nothing; the host's own record of opened pages is the answer.
 */
#if !defined(_WIN32)
#include "tests/page_recorder.h"

PageRecorder::PageRecorder() = default;
PageRecorder::~PageRecorder() = default;

std::vector<std::string> PageRecorder::Opened(const hostsim::Host& host) const {
  return host.openedPages();
}
#endif
