// The stop that StopSignals::Received() reports, kept in cli/stop_signals.cpp for both systems'
// handlers. Lock-free, so that a signal handler may use it.
#pragma once

namespace numbrell_cli::stop_record {

// Forgets an earlier stop, as a new StopSignals begins.
void Forget();

// Records the signal if it is the first stop since Forget(); false when one came before it.
bool RecordFirst(int signal);

}  // namespace numbrell_cli::stop_record
