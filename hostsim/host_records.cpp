#include "hostsim/host_records.h"

#include <cstdio>

#include "hostsim/host.h"

namespace hostsim {

void HostRecords::Warn(const std::string& text) {
  // Render threads warn too (parameters with expressions are read there).
  std::lock_guard<std::mutex> lock(warningsMutex_);
  warnings_.push_back(text);
  std::fprintf(stderr, "host: %s\n", text.c_str());
}

void HostRecords::ShowAlert(const std::string& text, const std::string& title) {
  alerts_.push_back({text, title});
  std::fprintf(stderr, "host alert%s%s: %s\n", title.empty() ? "" : " ", title.c_str(), text.c_str());
}

}  // namespace hostsim

// The desktop's page opener as the effect finds it in the host process (the stand-in for the
// system shell); it only records the address, so tests can read it.
extern "C" __attribute__((visibility("default"))) void NumbrellHostOpenPage(const char* address) {
  if (address) hostsim::Host::Current().OpenPage(address);
}
