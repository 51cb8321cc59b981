/*
 * Reports which pages were opened by reading the list from the host passed to Opened.
 */
#include "tests/platform/page_recorder.h"

#include "hostsim/host.h"

PageRecorder::PageRecorder() = default;
PageRecorder::~PageRecorder() = default;

std::vector<std::string> PageRecorder::Opened(const hostsim::Host& host) const {
  return host.openedPages();
}
