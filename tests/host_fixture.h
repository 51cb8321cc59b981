// A stand-in host with the effect loaded, a composition, the counter layer that carries the effect
// and the texture layers a test asks for: the one way tests set up a host.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/scene/scene.h"

// What a scene is made of. The defaults serve most tests; one that needs more says so where it
// names its fixture or its scene.
struct SceneShape {
  A_long width = 640, height = 360;  // the composition, at 30 frames a second
  double duration = 10.0;            // seconds
  // The side of a square texture composition on a layer of its own (not yet chosen in Source
  // Texture); 0 for none.
  A_long textureSize = 0;
  bool applied = false;  // the effect applied to the counter layer
  hostsim::Host::Options options;
};

// The scene itself, held directly by tests that are not fixtures: a host made on another thread,
// or made and destroyed many times.
struct HostScene {
  HostScene() = default;
  explicit HostScene(const SceneShape& shape) { Make(shape); }

  // A fresh host with the scene; the one before goes first, as one host exists at a time.
  void Make(const SceneShape& shape) {
    instance = nullptr;
    texture = layer = nullptr;
    comp = nullptr;
    host.reset();
    host = std::make_unique<hostsim::Host>(shape.options);
    comp = &host->project().AddComposition("Comp 1", shape.width, shape.height, 30.0, shape.duration);
    layer = &comp->AddLayer("Counter", hostsim::LayerKind::SOLID);
    if (shape.textureSize > 0) texture = &AddTextureLayer("Numbrell_Texture", shape.textureSize, shape.textureSize);
    if (shape.applied) Apply();
  }

  hostsim::EffectInstance& Apply() {
    instance = &host->ApplyEffect(*layer);
    return *instance;
  }

  // A new composition of the name and size on a new top layer of that name, where the Create
  // button's script puts its texture; it runs as long as the counter's composition, at its rate.
  hostsim::Layer& AddTextureLayer(const std::string& name = "Numbrell_Texture", A_long width = 1000,
                                  A_long height = 1000) {
    hostsim::Composition& source = host->project().AddComposition(name, width, height, comp->frameRate, comp->duration);
    return comp->AddLayer(name, hostsim::LayerKind::AV, &source);
  }

  hostsim::Stream& Param(int index) { return instance->streams[static_cast<size_t>(index)]; }
  void Set(int index, double value) { Param(index).value = hostsim::StreamValue::One(value); }

  std::unique_ptr<hostsim::Host> host;
  hostsim::Composition* comp = nullptr;
  hostsim::Layer* layer = nullptr;              // the counter's
  hostsim::Layer* texture = nullptr;            // the shape's texture layer
  hostsim::EffectInstance* instance = nullptr;  // once applied
};

// The largest texture side the effect's GL takes, read on a host of its own: no other host may live
// meanwhile.
inline long ProbeMaxTextureSize() {
  const HostScene probe({.width = 8, .height = 8, .applied = true});
  return hostsim::MaxTextureSize(*probe.instance);
}

class HostFixture : public ::testing::Test, public HostScene {
 protected:
  explicit HostFixture(SceneShape shape = {}) : shape_(std::move(shape)) {}

  // Also called again inside a test, for a fresh host per case.
  void SetUp() override { Make(shape_); }
  // The fixture's scene on a host with other options.
  void MakeHost(hostsim::Host::Options options) {
    SceneShape shape = shape_;
    shape.options = std::move(options);
    Make(shape);
  }

 private:
  SceneShape shape_;
};
