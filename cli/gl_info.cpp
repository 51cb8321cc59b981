#include "cli/gl_info.h"

#include <iostream>

#include "cli/command_output.h"
#include "cli/host_error_text.h"
#include "cli/platform/display_loss.h"
#include "cli/platform/gl_display.h"
#include "hostsim/host.h"
#include "hostsim/scene/scene.h"

namespace numbrell_cli {
namespace {

// The read-only popups where the effect shows what its global set-up found, by their names.
constexpr const char* kGLPopups[] = {"Vendor",         "Renderer",         "OpenGL Version",
                                     "Shader Version", "Max Texture Size", "Max Multisampling"};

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
  if (!ReadyForGL(argv, "gl-info")) return 1;
  hostsim::Host host;
  hostsim::Composition& comp = host.project().AddComposition("Comp 1", 1920, 1080, 30.0, 10.0);
  const hostsim::EffectInstance& instance = host.ApplyEffect(comp.AddLayer("Counter", hostsim::LayerKind::SOLID));
  if (PF_Err err = host.lastParamsSetupResult()) {
    std::cerr << "numbrell: parameter set-up failed with " << HostErrorText(err) << "\n";
    return 1;
  }
  // A display that cannot be reached leaves the popups empty ("NULL", limit 0): that is no GL, not
  // GL information. Unless the display went meanwhile: then that is the one error.
  if (hostsim::MaxTextureSize(instance) <= 0)
    return FinalErrorUnlessDisplayLost(
        "numbrell: the effect found no OpenGL at set-up (" + GLPlace() + "); " + GLRemedy("gl-info"), 1);
  std::cout << GLInfoText(instance);
  return OutputWritten() ? 0 : 1;
}

}  // namespace numbrell_cli
