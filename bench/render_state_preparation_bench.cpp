// Render-state preparation of one frame through the stand-in host: Text mode with 100 columns and
// 1,000 text keys, Numbers mode with 105 digit columns and 1,000 keyframes. Reports the host
// calls per frame beside the time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "animation/render_state_preparation.h"
#include "host/param_index.h"
#include "hostsim/host.h"

namespace {

// The members are initialised in declaration order, and each one after `host` uses the one before
// it: host, then composition, layer and effect instance.
struct Scene {
  std::unique_ptr<hostsim::Host> host = std::make_unique<hostsim::Host>();
  hostsim::Composition* comp = &host->project().AddComposition("Comp", 1920, 1080, 30.0, 60.0);
  hostsim::Layer* layer = &comp->AddLayer("Counter", hostsim::LayerKind::SOLID);
  hostsim::EffectInstance* instance = &host->ApplyEffect(*layer);
  PF_EffectWorld output{}, texture{};

  // Motion blur is switched on for both the layer and the composition, so the preparation takes
  // its motion-blur path.
  Scene() {
    host->worlds().New(1920, 1080, PF_PixelFormat_ARGB32, true, &output);
    host->worlds().New(200, 2000, PF_PixelFormat_ARGB32, true, &texture);
    layer->flags |= AEGP_LayerFlag_MOTION_BLUR;
    comp->flags |= AEGP_CompFlag_ENABLE_MOTION_BLUR;
  }
  ~Scene() {
    host->worlds().Dispose(&output);
    host->worlds().Dispose(&texture);
  }
  // Sets a static value, with no keyframes, on the stream at a parameter index.
  void Set(int index, double v) { instance->streams[static_cast<size_t>(index)].value = hostsim::StreamValue::One(v); }
  // Frame numbers to seconds at the composition's rate; frame 45 at 30 fps is 1.5 seconds.
  double Seconds(double frame) const { return frame / comp->frameRate; }
};

// The in_data, out_data and smart-render input are built once, outside the loop. Each iteration
// starts from a fresh RenderState, so columns and column values never accumulate across
// iterations. The host-call counter is the growth in the host's total calls, divided by the
// iteration count.
void Run(benchmark::State& state, Scene& scene, double frame) {
  PF_InData in = scene.host->MakeInData(scene.instance, hostsim::HostTime::Frame(*scene.comp, frame));
  PF_OutData out = scene.host->MakeOutData();
  PF_SmartRenderInput input{};
  input.bitdepth = 8;
  PF_SmartRenderExtra extra{&input, nullptr};
  const long callsBefore = scene.host->faults().TotalCalls();
  for (auto _ : state) {
    RenderState s;
    s.output = &scene.output;
    s.texture = &scene.texture;
    const A_Err err = PrepareRenderState(&in, &out, s, &extra);
    if (err) state.SkipWithError(("host error " + std::to_string(err)).c_str());
    benchmark::DoNotOptimize(s.columns.data());
    benchmark::DoNotOptimize(s.columnValues.data());
  }
  state.counters["host_calls_per_frame"] =
      static_cast<double>(scene.host->faults().TotalCalls() - callsBefore) / static_cast<double>(state.iterations());
}

void BM_PrepareTextMode(benchmark::State& state) {
  Scene scene;
  const int keys = static_cast<int>(state.range(0));
  scene.Set(PARAM_MODE, MODE_TEXT);
  scene.Set(PARAM_COLUMNS, 100);
  scene.Set(PARAM_STAGGER, 0.5);
  scene.Set(PARAM_ORDER_MODIFIER, ORDER_RANDOM);
  for (int set : {PARAM_INCLUDE_NUMBERS, PARAM_INCLUDE_SYMBOLS, PARAM_INCLUDE_UPPERCASE, PARAM_INCLUDE_LOWERCASE})
    scene.Set(set, 1);
  scene.Set(PARAM_RANDOMIZE_POSITIONS, 1);
  scene.Set(PARAM_RANDOMIZE_EACH_COLUMN, 1);
  // Each key's 100 characters start seven places further along this 62-character alphabet than the
  // key before: key 0 starts at '0', key 1 at '7'.
  const std::u16string alphabet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (int k = 0; k < keys; ++k) {
    std::u16string text;
    for (int c = 0; c < 100; ++c) text += alphabet[static_cast<size_t>(k * 7 + c) % alphabet.size()];
    scene.layer->AddMarker(scene.Seconds(k), text);
  }
  // Marker k sits at frame k, so frame keys / 2 + 0.5 lies halfway between two markers; with 10
  // keys that is frame 5.5, between markers 5 and 6.
  Run(state, scene, keys / 2.0 + 0.5);
}
BENCHMARK(BM_PrepareTextMode)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PrepareNumbersMode(benchmark::State& state) {
  Scene scene;
  const int keys = static_cast<int>(state.range(0));
  scene.Set(PARAM_MODE, MODE_NUMBERS);
  scene.Set(PARAM_INTEGER_COLUMNS, 100);
  scene.Set(PARAM_DECIMAL_COLUMNS, 5);
  scene.Set(PARAM_NUMBER_STAGGER, 0.25);
  // One bezier keyframe per frame, with values growing by 12345.678 each, so the evaluated frame
  // falls between two keyframes with different values.
  hostsim::Stream& number = scene.instance->streams[PARAM_NUMBER];
  for (int k = 0; k < keys; ++k)
    number.AddKeyframe(scene.Seconds(k), hostsim::StreamValue::One(k * 12345.678), hostsim::KeyInterpolation::BEZIER);
  Run(state, scene, keys / 2.0 + 0.5);
}
BENCHMARK(BM_PrepareNumbersMode)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

