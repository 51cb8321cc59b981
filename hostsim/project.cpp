/*
 * Builds and edits the project model: items take ids from one project-wide counter and are owned
 * by the project's item list, while layers take ids local to their composition and are owned by
 * its layer list, top layer first. Markers stay sorted by time as they are added. Parenting works
 * through a per-axis scale and offset composed up each layer's parent chain, so that reparenting
 * or removing a parent rewrites the child's position and scale to keep it where it is. Removing an
 * item first removes every layer, in any composition, that shows it.
 */
#include "hostsim/project.h"

#include <cairo.h>

#include <stdexcept>
#include <algorithm>
#include <cmath>

#include "hostsim/png_file.h"

namespace hostsim {

// The id is one past the largest id in the composition, so layers 1 and 3 give 4, and removing the
// highest-numbered layer lets its id be handed out again; the new layer goes in front, becoming
// Index 1.
Layer& Composition::AddLayer(const std::string& layerName, LayerKind layerKind, Item* layerSource) {
  A_long nextId = 1;
  for (const auto& l : layers) nextId = std::max(nextId, l->id + 1);
  auto layer = std::make_unique<Layer>();
  layer->id = nextId;
  layer->name = layerName;
  layer->kind = layerKind;
  layer->parentComp = this;
  layer->source = layerSource;
  layers.insert(layers.begin(), std::move(layer));
  return *layers.front();
}

Layer* Composition::FindLayer(A_long layerId) const {
  for (const auto& l : layers)
    if (l->id == layerId) return l.get();
  return nullptr;
}

// Rounds the frame rate in hundredths of a frame: 30 fps gives 3000 and 29.97 gives 2997.
A_u_long Composition::TimeScale() const { return static_cast<A_u_long>(std::lround(frameRate * 100.0)); }

// upper_bound finds the first marker strictly later, so with markers at 1, 2, 2 a new marker at 2
// lands at position 3, after the existing ones.
Marker& Layer::AddMarker(double seconds, const std::u16string& text) {
  auto it = std::upper_bound(markers.begin(), markers.end(), seconds,
                             [](double t, const Marker& m) { return t < m.time; });
  it = markers.insert(it, Marker{});
  it->time = seconds;
  it->comment = text;
  return *it;
}

// Every item kind draws on nextItemId_, which only grows, so unlike layer ids an item id is never
// reused after RemoveItem.
Composition& Project::AddComposition(const std::string& name, A_long width, A_long height, double frameRate,
                                     double duration) {
  auto comp = std::make_unique<Composition>();
  comp->id = nextItemId_++;
  comp->name = name;
  comp->width = width;
  comp->height = height;
  comp->frameRate = frameRate;
  comp->duration = duration;
  items.push_back(std::move(comp));
  return static_cast<Composition&>(*items.back());
}

Item* Project::FindItem(A_long itemId) const {
  for (const auto& i : items)
    if (i->id == itemId) return i.get();
  return nullptr;
}

Solid& Project::AddSolid(const std::string& name, A_long width, A_long height, std::array<double, 3> color) {
  auto solid = std::make_unique<Solid>();
  solid->id = nextItemId_++;
  solid->name = name;
  solid->width = width;
  solid->height = height;
  solid->color = color;
  items.push_back(std::move(solid));
  return static_cast<Solid&>(*items.back());
}

Footage& Project::AddFootage(const std::string& name, const std::string& path) {
  // ReadPng throws before anything is added, so a failed import leaves the items and the id
  // counter unchanged; from here on the shared_ptr's deleter owns the surface.
  cairo_surface_t* image = ReadPng(path);
  const A_long width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  std::shared_ptr<void> kept(image, [](void* s) { cairo_surface_destroy(static_cast<cairo_surface_t*>(s)); });
  auto footage = std::make_unique<Footage>();
  footage->image = std::move(kept);
  footage->id = nextItemId_++;
  footage->name = name;
  footage->width = width;
  footage->height = height;
  footage->path = path;
  items.push_back(std::move(footage));
  return static_cast<Footage&>(*items.back());
}

}  // namespace hostsim

namespace hostsim {
namespace {

// A layer's mapping from its own pixels to the composition's, per axis: x -> a x + b.
struct Affine {
  // The defaults are the identity, which is what a null layer maps to.
  double a[2] = {1, 1}, b[2] = {0, 0};
};

// Composes the parent's mapping with this layer's own, x -> s (x - anchor) + position. Example: a
// parent at 200% with position 100 gives a = 2, b = 100; a child at 50% with position 10 and
// anchor 0 then gets a = 1, b = 2 * 10 + 100 = 120.
Affine WorldOf(const Layer* layer) {
  if (!layer) return {};
  const Affine p = WorldOf(layer->parent);
  const LayerTransform& t = layer->transform;
  const double scale[2] = {t.scaleX / 100.0, t.scaleY / 100.0};
  const double position[2] = {t.positionX, t.positionY}, anchor[2] = {t.anchorX, t.anchorY};
  Affine w;
  for (int i = 0; i < 2; ++i) {
    w.a[i] = p.a[i] * scale[i];
    w.b[i] = p.a[i] * (position[i] - scale[i] * anchor[i]) + p.b[i];
  }
  return w;
}

}  // namespace

// Returns 0 for a layer with no composition or one not found in its list.
int Layer::Index() const {
  if (!parentComp) return 0;
  for (size_t i = 0; i < parentComp->layers.size(); ++i)
    if (parentComp->layers[i].get() == this) return static_cast<int>(i) + 1;
  return 0;
}

// Solves for the position and scale under the new parent that reproduce the layer's current
// mapping, leaving the anchor alone. Continuing the WorldOf example, clearing the child's parent
// (identity) gives scale 1 / 1 * 100 = 100 and position 1 * 0 + 120 = 120.
void Composition::SetParent(Layer& layer, Layer* newParent) {
  const Affine w = WorldOf(&layer);
  const Affine p = WorldOf(newParent);
  LayerTransform& t = layer.transform;
  double* position[2] = {&t.positionX, &t.positionY};
  double* scale[2] = {&t.scaleX, &t.scaleY};
  const double anchor[2] = {t.anchorX, t.anchorY};
  for (int i = 0; i < 2; ++i) {
    if (p.a[i] == 0.0) continue;  // a parent scaled to nothing cannot carry the layer's place
    *position[i] = (w.a[i] * anchor[i] + w.b[i] - p.b[i]) / p.a[i];
    *scale[i] = w.a[i] / p.a[i] * 100.0;
  }
  // The parent changes only after both mappings are read, because WorldOf(&layer) has to follow
  // the old chain.
  layer.parent = newParent;
}

// Children are unparented while the parent still exists, so they keep their place; only then is
// the layer erased, which destroys it.
void Composition::RemoveLayer(A_long layerId) {
  Layer* gone = FindLayer(layerId);
  if (!gone) return;
  for (const auto& l : layers)
    if (l->parent == gone) SetParent(*l, nullptr);
  layers.erase(std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l.get() == gone; }));
}

// The back of the list is the bottom of the composition, the last Index.
void Composition::MoveToEnd(A_long layerId) {
  auto it = std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l->id == layerId; });
  if (it == layers.end()) return;
  std::unique_ptr<Layer> moved = std::move(*it);
  layers.erase(it);
  layers.push_back(std::move(moved));
}

void Project::RemoveItem(A_long itemId) {
  auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i->id == itemId; });
  if (it == items.end()) return;
  // Layers showing the item go with it, as in the real host.
  for (const auto& other : items)
    if (other->kind == ItemKind::COMPOSITION) {
      auto& comp = static_cast<Composition&>(*other);
      // Ids are collected first because RemoveLayer erases from comp.layers, which would break a
      // loop running over that same list.
      std::vector<A_long> users;
      for (const auto& l : comp.layers)
        if (l->source == it->get()) users.push_back(l->id);
      for (A_long id : users) comp.RemoveLayer(id);
    }
  // The active pointer is cleared before the erase destroys the item it points to.
  if (activeItem == it->get()) activeItem = nullptr;
  items.erase(it);
}

}  // namespace hostsim
