// OpenGL through an X display (cli/platform/gl_display.h); Xvfb stands in where none is set.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <vector>

#include "cli/platform/gl_display.h"
#include "hostsim/scene/shown_text.h"

namespace numbrell_cli {
namespace {

constexpr const char kUnderXvfb[] = "NUMBRELL_UNDER_XVFB";

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// Replaces this process with the same command under a private X server; returns only on failure.
void ExecUnderXvfb(char** argv) {
  setenv(kUnderXvfb, "1", 1);
  std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>(NUMBRELL_XVFB_ARGUMENTS)};
  for (char** a = argv; *a; ++a) args.push_back(*a);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
}

}  // namespace

bool ReadyForGL(char** argv, const std::string& command) {
  if (!HasDisplay() && !std::getenv(kUnderXvfb)) ExecUnderXvfb(argv);
  if (HasDisplay()) return true;
  std::cerr << "numbrell: " << command << " needs an X display for OpenGL. Set DISPLAY, or run it under a "
            << "virtual one:\n  scripts/with-display build/numbrell " << command << "\n";
  return false;
}

std::string GLPlace() {
  const char* display = std::getenv("DISPLAY");
  return display ? "X display " + hostsim::QuotedText(display) : "no X display set";
}

std::string GLRemedy(const std::string& command) {
  return "check that the display can be reached, or run scripts/with-display build/numbrell " + command;
}

}  // namespace numbrell_cli
