// The Text and Glyphs pass lays a column strip out as an atlas, one band per cell, and draws
// every column from it (RenderTextPass in render/mode_passes.h).
#pragma once

#include <cstdint>

#include "animation/render_state.h"
#include "render/gl_targets.h"

// Draws the cells of columnStrips[column] from source into the atlas, one band per cell.
// Blending must be on and the atlas transparent where it is drawn.
void RenderAtlasPass(const RenderState& state, const FrameBuffer& source, const FrameBuffer& atlas,
                     std::int32_t column);
