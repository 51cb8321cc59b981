// The command's own output (the About text, the panel, the GL information, the last line of a
// render): a write that fails is the command's failure, not output quietly lost.
#pragma once

namespace numbrell_cli {

// Whether everything printed to standard output so far has been written; when not, says why on
// standard error.
bool OutputWritten();

}  // namespace numbrell_cli
