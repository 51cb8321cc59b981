/*
 * Builds texture compositions: a grid of 100-unit cells with one text layer per cell, filled
 * column by column from a fixed character list. A white solid guide layer is then placed at the
 * bottom. Every layer is anchored on one shared point above the baseline and gets the same scale,
 * the smallest percentage at which every character's box stays inside half a cell of its cell's
 * centre.
 */
#include "hostsim/render/texture_comp.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "hostsim/render/layer_render.h"

namespace hostsim {

// A function-local static list, built on the first call and shared after that.
const std::vector<std::string>& TextTextureCharacters() {
  static const std::vector<std::string> kCharacters = {
      "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",  //
      ".", ",", ":", " ", "-", "$", "\u00A2", "\u20AC", "\u00A5", "%",
      "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",  //
      "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",  //
      "U", "V", "W", "X", "Y", "Z", "a", "b", "c", "d",  //
      "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",  //
      "o", "p", "q", "r", "s", "t", "u", "v", "w", "x",  //
      "y", "z", "`", "~", "!", "@", "#", "?", "^", "&",  //
      "*", "(", ")", "/", "_", "=", "+", "[", "{", "]",  //
      "}", ";", "\u2018", "\u201C", "\u2019", "\u201D", "'", "\"", "<", ">"};
  return kCharacters;
}

std::vector<std::string> GlyphTextureCharacters(int count) {
  static const std::string kGlyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Counts outside 1..62 throw instead of returning a shorter list.
  if (count < 1 || count > static_cast<int>(kGlyphs.size())) throw std::invalid_argument("glyph count must be 1 to 62");
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(1, kGlyphs[static_cast<size_t>(i)]);
  return out;
}

Composition& BuildTextureComposition(Project& project, const std::string& name, const std::vector<std::string>& characters,
                                     int columns, int rows, double frameRate, double duration) {
  constexpr double kCell = 100;
  Composition& comp = project.AddComposition(name, static_cast<A_long>(columns * kCell),
                                             static_cast<A_long>(rows * kCell), frameRate, duration);
  TextDocument all;
  for (const std::string& c : characters) all.text += c;
  // Half the top of the whole set's ink. Used as every layer's anchor, it gives all cells one
  // shared baseline height, so characters line up across cells instead of each being centred on
  // its own box.
  const double baselineOffset = MeasureText(all).top / 2;

  double scale = 100;
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      // Column by column: with 10 rows, column 1 and row 2 holds character 12. Cells past the end
      // of the list get empty text.
      const size_t k = static_cast<size_t>(i * rows + j);
      Layer& layer = comp.AddLayer(k < characters.size() ? characters[k] : "", LayerKind::TEXT);
      layer.textDocument.text = k < characters.size() ? characters[k] : "";
      layer.transform.positionX = kCell * i + kCell / 2;
      layer.transform.positionY = kCell * j + kCell / 2;
      layer.transform.anchorY = baselineOffset;
      const TextBox box = MeasureText(layer.textDocument);
      // The box is taken relative to the anchor, which sits at the cell centre.
      const double top = box.top - baselineOffset, left = box.left;
      // For each edge, this is the percentage at which the edge reaches 50 units from the centre:
      // a top of -80 gives 62.5. An edge at 0 gives infinity and is skipped. Because scale starts
      // at 100, characters are never enlarged.
      const double fits[] = {std::fabs(-50 / top * 100), std::fabs(-50 / left * 100),
                             std::fabs(50 / (top + box.height) * 100), std::fabs(50 / (left + box.width) * 100)};
      for (double f : fits)
        if (std::isfinite(f)) scale = std::min(scale, f);
    }
  // Every layer gets the same scale, so characters keep their relative sizes.
  for (auto& layer : comp.layers) layer->transform.scaleX = layer->transform.scaleY = scale;

  Solid& white = project.AddSolid("Grid Guide", comp.width, comp.height, {1, 1, 1});
  Layer& guide = comp.AddLayer("Grid Guide", LayerKind::SOLID, &white);
  // The guide flag keeps this solid out of rendered output, because DrawLayer skips guide layers.
  guide.flags |= AEGP_LayerFlag_GUIDE_LAYER | AEGP_LayerFlag_COLLAPSE | AEGP_LayerFlag_LOCKED;
  // Bottom of the stack.
  std::rotate(comp.layers.begin(), comp.layers.begin() + 1, comp.layers.end());
  return comp;
}

}  // namespace hostsim
