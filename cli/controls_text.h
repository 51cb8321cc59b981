// The effect-controls panel as text, one line per control, with its hidden and disabled marks
// (a control in a hidden group is hidden too).
#pragma once

#include <string>

#include "hostsim/project.h"

namespace numbrell_cli {

std::string ControlsText(const hostsim::EffectInstance& instance);

}  // namespace numbrell_cli
