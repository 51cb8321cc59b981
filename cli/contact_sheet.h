// A sheet of every frame's thumbnail.
#pragma once

#include <vector>

#include "hostsim/world.h"

namespace numbrell_cli {

// A copy of the world scaled down (box filter) to at most maxWidth pixels wide, 8 bits per channel.
hostsim::World Thumbnail(const PF_EffectWorld& world, int maxWidth);

// Thumbnails in rows, left to right, on a dark grey sheet; empty worlds leave a gap.
hostsim::World ContactSheet(const std::vector<hostsim::World>& thumbnails);

}  // namespace numbrell_cli
