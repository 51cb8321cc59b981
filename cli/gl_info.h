// `numbrell gl-info`: the GL information the effect recorded at global set-up, as its six
// read-only popups show it.
#pragma once

#include <string>

namespace hostsim {
struct EffectInstance;
}

namespace numbrell_cli {

// One "Name: text" line per popup, after the effect's global and parameter set-up.
std::string GLInfoText(const hostsim::EffectInstance& instance);

// Runs the command; on Linux, where no X display is set, it starts a private Xvfb for itself (argv
// re-run under xvfb-run) or, failing that, tells the user how to run it (cli/platform/gl_display.h).
int RunGLInfo(char** argv);

}  // namespace numbrell_cli
