// What the command asks of its process's input and output, in each system's way
// (cli/platform/<system>/process_io.cpp).
#pragma once

namespace numbrell_cli {

// True when standard error is a terminal, where a progress bar may be drawn.
bool StandardErrorIsATerminal();

// Past a file-size limit a write then fails with its reason, reported as for a full disk, instead
// of a signal ending the process halfway through a file. Nothing to do where no such signal exists.
void FailWritesPastTheFileSizeLimit();

}  // namespace numbrell_cli
