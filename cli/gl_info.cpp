#include "cli/gl_info.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdlib>
#include <iostream>
#include <vector>

#include "cli/command_output.h"
#include "cli/host_error_text.h"
#include "hostsim/scene/scene.h"

namespace numbrell_cli {
namespace {

// The read-only popups where the effect shows what its global set-up found, by their names.
constexpr const char* kGLPopups[] = {"Vendor",         "Renderer",         "OpenGL Version",
                                     "Shader Version", "Max Texture Size", "Max Multisampling"};

constexpr const char kUnderXvfb[] = "NUMBRELL_UNDER_XVFB";

bool HasDisplay() {
#if defined(_WIN32)
  return true;  // the system's own
#else
  const char* display = std::getenv("DISPLAY");
  return display && *display;
#endif
}

// Replaces this process with the same command under a private X server; returns only on failure.
void ExecUnderXvfb(char** argv) {
#if !defined(_WIN32)
  setenv(kUnderXvfb, "1", 1);
  std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>("-screen 0 1920x1080x24 -noreset")};
  for (char** a = argv; *a; ++a) args.push_back(*a);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
#else
  (void)argv;
#endif
}

}  // namespace

std::string GLInfoText(const hostsim::EffectInstance& instance) {
  std::string text;
  for (const char* name : kGLPopups) {
    const hostsim::Stream* s = hostsim::FindControlStream(instance, name);
    text += std::string(name) + ": " + (s ? s->itemsText : std::string("(no such control)")) + "\n";
  }
  return text;
}

int RunGLInfo(char** argv) {
  if (!HasDisplay() && !std::getenv(kUnderXvfb)) ExecUnderXvfb(argv);
  if (!HasDisplay()) {
    std::cerr << "numbrell: gl-info needs an X display for OpenGL. Set DISPLAY, or run it under a "
                 "virtual one:\n  scripts/with-display build/numbrell gl-info\n";
    return 1;
  }
  hostsim::Host host;
  hostsim::Composition& comp = host.project().AddComposition("Comp 1", 1920, 1080, 30.0, 10.0);
  const hostsim::EffectInstance& instance = host.ApplyEffect(comp.AddLayer("Counter", hostsim::LayerKind::SOLID));
  if (PF_Err err = host.lastParamsSetupResult()) {
    std::cerr << "numbrell: parameter set-up failed with " << HostErrorText(err) << "\n";
    return 1;
  }
  // A display that cannot be reached leaves the popups empty ("NULL", limit 0): that is no GL, not
  // GL information.
  if (hostsim::MaxTextureSize(instance) <= 0) {
    std::cerr << "numbrell: the effect found no OpenGL at set-up (X display \"" << std::getenv("DISPLAY")
              << "\"); check that the display can be reached, or run scripts/with-display build/numbrell gl-info\n";
    return 1;
  }
  std::cout << GLInfoText(instance);
  return OutputWritten() ? 0 : 1;
}

}  // namespace numbrell_cli
