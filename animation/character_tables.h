// The characters the texture layers hold: the 10 × 10 text grid with its four Text sets, and the
// one-column glyph set.
#pragma once

#include <cstdint>
#include <vector>

#include "animation/render_state.h"

struct TextSets {
  bool numbers = false;
  bool symbols = false;
  bool uppercase = false;
  bool lowercase = false;
};

// The cells of the included sets in strip order: Numbers, Symbols, Uppercase, Lowercase. The space
// ends Uppercase, and ends Lowercase only when neither Uppercase nor Symbols (which has its own) is in.
std::vector<CharacterCell> TextCharacters(const TextSets& sets);

// The first `count` glyphs of "0-9A-Za-z" in one column of `count` cells.
std::vector<CharacterCell> GlyphCharacters(int count);

// The UTF-16 code unit in the text grid's column c, row r (both 0 .. 9).
std::uint16_t TextGridCode(int column, int row);
