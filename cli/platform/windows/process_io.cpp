#include "cli/platform/process_io.h"

#include <io.h>

#include <cstdio>

namespace numbrell_cli {

bool StandardErrorIsATerminal() { return _isatty(_fileno(stderr)) != 0; }

// Windows has no file-size signal: a write past a limit fails with its reason already.
void FailWritesPastTheFileSizeLimit() {}

}  // namespace numbrell_cli
