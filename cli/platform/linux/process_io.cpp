/*
 * Answers the process I/O questions on Linux through isatty and the SIGXFSZ signal.
 */
#include "cli/platform/process_io.h"

#include <unistd.h>

#include <csignal>

namespace numbrell_cli {

bool StandardErrorIsATerminal() { return ::isatty(STDERR_FILENO) == 1; }

// Once SIGXFSZ is ignored, a write past the limit fails with EFBIG instead of ending the process.
void FailWritesPastTheFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace numbrell_cli
