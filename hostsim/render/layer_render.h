// How the host turns items and layers into pixels: compositions from their layers (bottom layer
// first, guide layers and layers with video off left out), solids, PNG footage and text layers
// drawn with cairo and fontconfig.
#pragma once

#include <string>

#include "hostsim/project.h"
#include "hostsim/world.h"

namespace hostsim {

// The fontconfig family the host uses for a font's PostScript name ("ArialMT" becomes "Arial",
// which fontconfig serves with a metric-compatible sans face).
std::string FontFamilyFor(const std::string& postscriptName);

// A text layer's box in layer pixels as the host reports it (left, top, width, height), the
// baseline being y = 0.
struct TextBox {
  double left = 0, top = 0, width = 0, height = 0;
  double advance = 0;  // from one character origin to the next
};
TextBox MeasureText(const TextDocument& document);

// The item's size in pixels at a downsample factor, as the host rounds it.
A_long ScaledSize(A_long size, double factor);

// Renders what a layer shows in its own space (its source item, or for a text layer its
// composition-sized canvas) at the downsample factors, and copies `rect` of it into a new world of
// the rect's size in `format`. Pixels outside the layer are transparent.
World RenderLayerPixels(const Layer& layer, const A_LRect& rect, double dsx, double dsy, PF_PixelFormat format);

// The layer's full size in its own space, before downsampling.
void LayerSourceSize(const Layer& layer, A_long* width, A_long* height);

// Renders an item at full resolution into a new world.
World RenderItem(const Item& item, PF_PixelFormat format);

}  // namespace hostsim
