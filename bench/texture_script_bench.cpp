// The Create button from click to built texture: the effect's command, then the host running the
// scheduled texture script (text layers measured with cairo) in its script engine.
#include <benchmark/benchmark.h>

#include "host/param_index.h"
#include "hostsim/host.h"

namespace {

void CreateTexture(benchmark::State& state) {
  const auto mode = static_cast<Mode>(state.range(0));
  hostsim::Host host;
  hostsim::Composition& comp = host.project().AddComposition("Comp 1", 1920, 1080, 30, 10);
  hostsim::Layer& layer = comp.AddLayer("Counter", hostsim::LayerKind::SOLID);
  hostsim::EffectInstance& instance = host.ApplyEffect(layer);
  instance.streams[PARAM_MODE].value = hostsim::StreamValue::One(static_cast<double>(mode));
  instance.streams[PARAM_GLYPHS_TOTAL].value = hostsim::StreamValue::One(62);
  host.project().activeItem = &comp;
  for (auto _ : state) {
    layer.selected = true;
    instance.selected = true;
    if (host.ClickButton(instance, PARAM_CREATE_TEXTURE) || host.RunIdleTasks() != 1)
      state.SkipWithError("Create did not run");
    state.PauseTiming();
    // Back to one layer, so every run builds in the same project.
    while (comp.layers.size() > 1) comp.RemoveLayer(comp.layers.front()->id);
    state.ResumeTiming();
  }
  state.SetLabel(mode == MODE_GLYPHS ? "62 glyphs" : "100 characters");
}
BENCHMARK(CreateTexture)->Arg(MODE_TEXT)->Arg(MODE_GLYPHS)->Unit(benchmark::kMillisecond);

}  // namespace
