// The X display going away ends the command at once with one error naming it.
#pragma once

#include <string>

namespace numbrell_cli {

// Xlib's own handler calls exit() from inside whichever call met the loss, with other render
// threads still inside the effect and its GL; the host owns its process and ends it instead,
// with 128 + the signal's number when a stop signal came first or with the loss, else 1. Files
// are written whole or not at all, so every frame on disk stays whole; a hidden temporary file
// may be left.
void EndOnLostDisplay();

// Watches the display from a connection of the command's own, so that its loss ends the command
// at once rather than when a thread next talks to the server (llvmpipe draws without it), or
// inside the GL library, which does not check every reply of a server that has gone. Call it
// before any other thread is made: from then on the watcher alone takes the stop signals, so that
// one sent with the loss is seen whichever comes first (the others start with them blocked; an
// exec from them would pass that on). Does nothing where no display can be opened.
void WatchDisplay();

// Writes `line` to standard error as the command's last, for an error that a display going away
// may have caused (the effect found no OpenGL at set-up), and returns `status`. The watched display
// is asked first: when it has gone, the loss ends the command with its own error instead and this
// does not return. A loss met afterwards adds no second line; it ends the command with `status`.
int FinalErrorUnlessDisplayLost(const std::string& line, int status);

}  // namespace numbrell_cli
