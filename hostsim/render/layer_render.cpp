/*
 * Draws solids, PNG footage, compositions and text layers with cairo onto ARGB32 image surfaces,
 * then copies the premultiplied result into a world in straight colour. DrawItemContent clips to
 * the item's rectangle and switches on its kind. A composition calls DrawLayer for each of its
 * layers, and DrawLayer calls DrawItemContent for the layer's source, so nested compositions
 * recurse through the pair. DrawLayer applies the whole parent chain's transforms and uses a group
 * for partial opacity. RenderToSurface sets up the crop offset, the clip and the downsample scale
 * before any drawing. MeasureText uses the same font setup as DrawText, so measured boxes match
 * the drawn text.
 */
#include "hostsim/render/layer_render.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "hostsim/png_file.h"

namespace hostsim {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// Unhinted outlines so that sizes and positions scale exactly with the downsample factor.
void SetTextFont(cairo_t* cr, const TextDocument& doc) {
  // The font size is in user units, so the scales already on the context (downsample, layer and
  // parent scales) also scale the text.
  cairo_select_font_face(cr, FontFamilyFor(doc.font).c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, doc.fontSize);
  // cairo_set_font_options copies the options into the context, so the options object can be
  // destroyed right after.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// Declared ahead because DrawLayer and DrawItemContent call each other for nested compositions.
void DrawItemContent(cairo_t* cr, const Item& item);

void DrawText(cairo_t* cr, const TextDocument& doc) {
  if (doc.text.empty()) return;
  SetTextFont(cr, doc);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, doc.text.c_str(), &extents);
  cairo_set_source_rgb(cr, doc.fillColor[0], doc.fillColor[1], doc.fillColor[2]);
  // The baseline is at y = 0. Centred text starts half its advance to the left, so an advance of
  // 60 puts the pen at -30. MeasureText uses the same origin.
  cairo_move_to(cr, doc.centered ? -extents.x_advance / 2 : 0, 0);
  cairo_show_text(cr, doc.text.c_str());
}

// Maps the layer's own space into its composition's, through its parents first.
void ApplyLayerTransform(cairo_t* cr, const Layer& layer) {
  // The parents' transforms are applied first, so they are the outermost and the layer's own
  // transform acts inside them.
  if (layer.parent) ApplyLayerTransform(cr, *layer.parent);
  const LayerTransform& t = layer.transform;
  cairo_translate(cr, t.positionX, t.positionY);
  // Scale is in percent: 100 keeps the size and 50 halves it.
  cairo_scale(cr, t.scaleX / 100, t.scaleY / 100);
  // Applied last, this runs first on each point: the anchor moves to the origin, is scaled there,
  // then lands at the position.
  cairo_translate(cr, -t.anchorX, -t.anchorY);
}

// A zero scale on either axis of the layer or any ancestor shows nothing, so DrawLayer skips the
// layer before applying its transform.
bool Flattened(const Layer& layer) {
  for (const Layer* l = &layer; l; l = l->parent)
    if (l->transform.scaleX == 0 || l->transform.scaleY == 0) return true;
  return false;
}

void DrawLayer(cairo_t* cr, const Layer& layer) {
  // Only layers with video on that are not guide layers are drawn.
  if (!(layer.flags & AEGP_LayerFlag_VIDEO_ACTIVE) || (layer.flags & AEGP_LayerFlag_GUIDE_LAYER)) return;
  const LayerTransform& t = layer.transform;
  if (t.opacity <= 0 || Flattened(layer)) return;
  // Saving and restoring keeps this layer's transform and group from reaching the layers drawn
  // after it.
  cairo_save(cr);
  ApplyLayerTransform(cr, layer);
  const bool faded = t.opacity < 100;
  // Below 100 the content goes into a group that is painted once at the layer's alpha. Opacity 40
  // paints the group at 0.4, so overlapping shapes fade as one.
  if (faded) cairo_push_group(cr);
  // A layer that is neither text nor has a source draws nothing.
  if (layer.kind == LayerKind::TEXT)
    DrawText(cr, layer.textDocument);
  else if (layer.source)
    DrawItemContent(cr, *layer.source);
  if (faded) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, t.opacity / 100);
  }
  cairo_restore(cr);
}

void DrawItemContent(cairo_t* cr, const Item& item) {
  cairo_save(cr);
  // The clip keeps content outside the item's frame, such as a composition's layers positioned
  // past its edges, from showing.
  cairo_rectangle(cr, 0, 0, item.width, item.height);
  cairo_clip(cr);
  switch (item.kind) {
    case ItemKind::SOLID: {
      const auto& solid = static_cast<const Solid&>(item);
      cairo_set_source_rgb(cr, solid.color[0], solid.color[1], solid.color[2]);
      cairo_paint(cr);
      break;
    }
    case ItemKind::FOOTAGE: {
      const auto& footage = static_cast<const Footage&>(item);
      SurfacePtr read;
      // A preloaded image is used as it is. Otherwise the PNG is read for this draw and released
      // when `read` leaves the case, after painting.
      auto* image = static_cast<cairo_surface_t*>(footage.image.get());
      if (!image) {
        read.reset(ReadPng(footage.path));  // UTF-8 on every system, which cairo's own reading is not
        image = read.get();
      }
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
      break;
    }
    case ItemKind::COMPOSITION: {
      const auto& comp = static_cast<const Composition&>(item);
      // Layers are drawn from the end of the list to the start, so the first layer lands on top.
      for (auto it = comp.layers.rbegin(); it != comp.layers.rend(); ++it) DrawLayer(cr, **it);
      break;
    }
  }
  cairo_restore(cr);
}

// Copies cairo's premultiplied pixels of `rect` (surface coordinates) into a straight-colour world.
World CopySurface(cairo_surface_t* surface, const A_LRect& rect, PF_PixelFormat format) {
  // A rectangle with negative extent gives an empty world.
  World world(std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top), format);
  // Flushing makes cairo finish pending drawing before its raw bytes are read.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Without surface data, the world is returned with no pixels copied.
  if (!data) return world;
  const int stride = cairo_image_surface_get_stride(surface);
  const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
  for (int y = 0; y < world->height; ++y) {
    const int sy = rect.top + y;
    // Rows and columns outside the surface are skipped.
    if (sy < 0 || sy >= sh) continue;
    auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(sy) * stride);
    for (int x = 0; x < world->width; ++x) {
      const int sx = rect.left + x;
      if (sx < 0 || sx >= sw) continue;
      // cairo's ARGB32 pixels are native-endian 32-bit words with alpha in the top byte, so the
      // shifts work on any byte order.
      const std::uint32_t p = row[sx];
      const unsigned a = p >> 24;
      // Fully transparent pixels are skipped.
      if (a == 0) continue;
      const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (format == PF_PixelFormat_ARGB32) {
        auto* q = static_cast<PF_Pixel8*>(static_cast<void*>(static_cast<std::uint8_t*>(world->data) +
                                                            static_cast<std::ptrdiff_t>(y) * world->rowbytes)) + x;
        // Unpremultiplies with rounding, clamped at 255. With a = 128 and c = 64, (16320 + 64) /
        // 128 gives 128.
        auto un = [a](unsigned c) { return static_cast<A_u_char>(std::min(255u, (c * 255 + a / 2) / a)); };
        *q = {static_cast<A_u_char>(a), un(r), un(g), un(b)};
      } else {
        // Other formats go through WritePixel as floats. Dividing by af is defined because a is
        // not zero here.
        const float af = a / 255.f;
        WritePixel(*world, x, y, {af, r / 255.f / af, g / 255.f / af, b / 255.f / af});
      }
    }
  }
  return world;
}

// Renders the part `rect` (downsampled layer pixels) of what the layer shows.
SurfacePtr RenderToSurface(const Layer& layer, const A_LRect& rect, double dsx, double dsy) {
  // LayerSourceSize gives the full-resolution size, and ScaledSize rounds it up at the downsample
  // factor.
  A_long w = 0, h = 0;
  LayerSourceSize(layer, &w, &h);
  SurfacePtr surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top)));
  ContextPtr cr(cairo_create(surface.get()));
  // Translating first maps the rect's top-left to the surface origin, so the clip below is in
  // downsampled layer pixels. A width of 1920 at factor 0.5 clips at 960.
  cairo_translate(cr.get(), -rect.left, -rect.top);
  cairo_rectangle(cr.get(), 0, 0, ScaledSize(w, dsx), ScaledSize(h, dsy));
  cairo_clip(cr.get());
  // Scaling after the clip lets content drawn in full-resolution units land downsampled.
  cairo_scale(cr.get(), dsx, dsy);
  if (layer.kind == LayerKind::TEXT) {
    // A text layer's own space is its composition's frame with the layer placed in it.
    cairo_rectangle(cr.get(), 0, 0, w, h);
    cairo_clip(cr.get());
    DrawLayer(cr.get(), layer);
  } else if (layer.source) {
    DrawItemContent(cr.get(), *layer.source);
  }
  return surface;
}

}  // namespace

std::string FontFamilyFor(const std::string& postscriptName) {
  // The name is cut at the first '-', so "Arial-BoldMT" gives "Arial". A trailing "MT" is then
  // dropped if anything is left before it, so "ArialMT" gives "Arial" but "MT" stays as it is.
  std::string family = postscriptName.substr(0, postscriptName.find('-'));
  if (family.size() > 2 && family.compare(family.size() - 2, 2, "MT") == 0) family.resize(family.size() - 2);
  return family.empty() ? "Sans" : family;
}

TextBox MeasureText(const TextDocument& doc) {
  // The one-pixel surface only provides a context to measure with.
  SurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  ContextPtr cr(cairo_create(scratch.get()));
  SetTextFont(cr.get(), doc);
  cairo_text_extents_t e;
  cairo_text_extents(cr.get(), doc.text.c_str(), &e);
  // The left edge is the pen origin plus the bearing. The top is y_bearing, which is negative for
  // ink above the baseline.
  const double origin = doc.centered ? -e.x_advance / 2 : 0;
  return {origin + e.x_bearing, e.y_bearing, e.width, e.height, e.x_advance};
}

// The tiny tolerance stops products that floating point puts just above an integer from rounding
// up. ScaledSize(10, 0.7) gives 7, not 8, while 101 at 0.5 gives 51.
A_long ScaledSize(A_long size, double factor) { return static_cast<A_long>(std::ceil(size * factor - 1e-9)); }

void LayerSourceSize(const Layer& layer, A_long* width, A_long* height) {
  // Text layers and layers without a source take the size of the composition they belong to. With
  // no such item the size is 0 x 0.
  const Item* item = layer.kind == LayerKind::TEXT || !layer.source ? layer.parentComp : layer.source;
  *width = item ? item->width : 0;
  *height = item ? item->height : 0;
}

World RenderLayerPixels(const Layer& layer, const A_LRect& rect, double dsx, double dsy, PF_PixelFormat format) {
  SurfacePtr surface = RenderToSurface(layer, rect, dsx, dsy);
  // The surface already has the rect's size, so it is copied from its own origin.
  return CopySurface(surface.get(), {0, 0, rect.right - rect.left, rect.bottom - rect.top}, format);
}

World RenderItem(const Item& item, PF_PixelFormat format) {
  // Drawn at full resolution with no transform, so the item's own rectangle is the whole surface.
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, item.width, item.height));
  ContextPtr cr(cairo_create(surface.get()));
  DrawItemContent(cr.get(), item);
  return CopySurface(surface.get(), {0, 0, item.width, item.height}, format);
}

}  // namespace hostsim
