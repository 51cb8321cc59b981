// Windows' display does not go away under a running program as an X server can: nothing to
// watch (the same header as on Linux, cli/platform/display_loss.h).
#include "cli/platform/display_loss.h"

#include <iostream>

namespace numbrell_cli {

void EndOnLostDisplay() {}

void WatchDisplay() {}

int FinalErrorUnlessDisplayLost(const std::string& line, int status) {
  std::cerr << line << "\n" << std::flush;
  return status;
}

}  // namespace numbrell_cli
