// Builds the character texture composition the way the effect's texture scripts lay it out in the
// host: one centred text layer per 100 x 100 cell in "ArialMT" 100, all scaled by the largest
// common factor that keeps every character inside its cell, over a locked "Grid Guide" guide layer.
#pragma once

#include <string>
#include <vector>

#include "hostsim/project.h"

namespace hostsim {

// The 100 characters of the text texture in cell order (column by column), UTF-8.
const std::vector<std::string>& TextTextureCharacters();
// The first `count` (1 .. 62) characters of the glyph texture.
std::vector<std::string> GlyphTextureCharacters(int count);

// A grid of `columns` x `rows` cells holding `characters` column by column, in a new composition
// named `name` with the parent's duration and frame rate.
Composition& BuildTextureComposition(Project& project, const std::string& name, const std::vector<std::string>& characters,
                                     int columns, int rows, double frameRate, double duration);

}  // namespace hostsim
