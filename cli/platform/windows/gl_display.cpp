// OpenGL from the system's own driver (cli/platform/gl_display.h): there is always a display to ask, and
// what can be missing is a driver that makes the core-profile contexts the effect needs.
#include "cli/platform/gl_display.h"

namespace numbrell_cli {

bool ReadyForGL(char**, const std::string&) { return true; }

std::string GLPlace() { return "the system's OpenGL driver"; }

std::string GLRemedy(const std::string&) { return "check that the graphics driver provides OpenGL 3.2 or later"; }

}  // namespace numbrell_cli
