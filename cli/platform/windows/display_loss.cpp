// Windows' display does not go away under a running program as an X server can: nothing to
// watch (the same header as on Linux, cli/platform/display_loss.h).
#include "cli/platform/display_loss.h"

namespace numbrell_cli {

void EndOnLostDisplay() {}

void WatchDisplay() {}

}  // namespace numbrell_cli
