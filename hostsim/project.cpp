#include "hostsim/project.h"

#include <algorithm>
#include <cmath>

namespace hostsim {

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

A_u_long Composition::TimeScale() const { return static_cast<A_u_long>(std::lround(frameRate * 100.0)); }

Marker& Layer::AddMarker(double seconds, const std::u16string& text) {
  auto it = std::upper_bound(markers.begin(), markers.end(), seconds,
                             [](double t, const Marker& m) { return t < m.time; });
  it = markers.insert(it, Marker{});
  it->time = seconds;
  it->comment = text;
  return *it;
}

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

}  // namespace hostsim
