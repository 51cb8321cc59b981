// A stand-in host with the effect loaded, a composition and a layer carrying the effect.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/param_index.h"
#include "hostsim/host.h"

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override { MakeHost({}); }

  void MakeHost(hostsim::Host::Options options) {
    host.reset();
    host = std::make_unique<hostsim::Host>(std::move(options));
    comp = &host->project().AddComposition("Comp 1", 640, 360, 30.0, 10.0);
    layer = &comp->AddLayer("Counter", hostsim::LayerKind::SOLID);
  }

  hostsim::EffectInstance& Apply() { return host->ApplyEffect(*layer); }

  std::unique_ptr<hostsim::Host> host;
  hostsim::Composition* comp = nullptr;
  hostsim::Layer* layer = nullptr;
};
