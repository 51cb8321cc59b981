// Where the effect's OpenGL comes from, in each system's ways and words (cli/platform/): an X display
// on Linux, the system's own driver on Windows.
#pragma once

#include <string>

namespace numbrell_cli {

// True where the command can ask for OpenGL. On Linux with no DISPLAY set it first runs the command
// again under a private Xvfb (argv through xvfb-run; no return), and where that cannot be done it
// says how to run the command and gives false. Always true on Windows.
bool ReadyForGL(char** argv, const std::string& command);

// Where the effect looked for OpenGL, for a message: on Linux the X display as set.
std::string GLPlace();

// What a person can do when the effect found no OpenGL there, for a command line such as "gl-info".
std::string GLRemedy(const std::string& command);

}  // namespace numbrell_cli
