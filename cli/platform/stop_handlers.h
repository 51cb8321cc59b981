// How stop requests arrive, each system's own: SIGINT, SIGTERM and SIGHUP on Linux, the console's
// control events on Windows, read as the same signals. The first is kept in cli/stop_record.h.
#pragma once

namespace numbrell_cli::stop_handlers {

// From now on the first request is recorded and a second of any kind ends the process at once; one
// ignored when the command started stays ignored.
void Install();
// The handling from before Install comes back.
void Restore();

}  // namespace numbrell_cli::stop_handlers
