// The first stop request of a run, shared by both systems' handlers
// (cli/platform/<system>/stop_handlers.cpp) and read through StopSignals::Received(). Lock-free, so
// that a signal handler may use it.
#pragma once

namespace numbrell_cli::stop_record {

// Forgets an earlier stop, as a new StopSignals begins.
void Forget();

// Records the signal if it is the first stop since Forget(); false when one came before it.
bool RecordFirst(int signal);

// The signal recorded since Forget(), or 0.
int First();

}  // namespace numbrell_cli::stop_record
