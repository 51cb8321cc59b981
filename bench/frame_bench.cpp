// One 1920 x 1080 frame per mode through the stand-in host, from EffectMain's smart render to the
// pixels in the output world, at 8 and 32 bits; beside it the floor on the same context: a bare
// full-frame copy between two float targets and its read-back into a host world.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/render/layer_render.h"
#include "hostsim/scene/scene.h"
#include "render/gl_targets.h"

namespace {

const std::string kExamples = (std::filesystem::path(__FILE__).parent_path() / ".." / "examples").string();

struct Frame {
  std::unique_ptr<hostsim::Host> host = std::make_unique<hostsim::Host>();
  hostsim::Scene scene;
  double frame = 0;

  Frame(const std::string& json, double at) : frame(at) {
    scene = hostsim::LoadSceneText(*host, json, "bench scene", kExamples);
  }
  hostsim::FrameResult Render(int bpc) {
    hostsim::FrameRequest request;
    request.frame = frame;
    request.bpc = bpc;
    return host->RenderFrame(*scene.instance, request);
  }
};

// The default scene's counter mid-roll: 7 integer and 2 decimal columns, dollars and separators.
std::string NumbersScene(bool motionBlur) {
  return std::string(R"({"composition": {"width": 1920, "height": 1080, "frameRate": 30, "duration": 3, "motionBlur": )") +
         (motionBlur ? "true" : "false") + R"(},
    "texture": "numbrell_texture.png",
    "parameters": {"Mode": "Numbers", "Integer Columns": 7, "Decimal Columns": 2,
      "Numbers/Custom Symbol/Custom Symbol": "Dollars", "Numbers/Custom Symbol/Placement": "Left",
      "Numbers/Separators/Width": 40, "Numbers/Separators/Integer Symbol": "Comma",
      "Numbers/Separators/Decimal Symbol": "Full Stop", "Position": [160, 540]},
    "keyframes": {"Number": [{"frame": 0, "value": 0}, {"frame": 75, "value": 1234567.89}]}})";
}

const char kTextScene[] = R"({"composition": {"width": 1920, "height": 1080, "frameRate": 30, "duration": 3, "motionBlur": true},
  "texture": "numbrell_texture.png",
  "parameters": {"Mode": "Text", "Characters/Columns": 10, "Position": [300, 540]},
  "textKeys": [{"frame": 0, "text": "NUMBRELL 1"}, {"frame": 45, "text": "ROLLING ON"}]})";

const char kGlyphsScene[] = R"({"composition": {"width": 1920, "height": 1080, "frameRate": 30, "duration": 3, "motionBlur": true},
  "texture": "create",
  "parameters": {"Mode": "Glyphs", "Glyphs Total": 62, "Characters/Columns": 6, "Position": [600, 540]},
  "textKeys": [{"frame": 0, "text": "Glyphs"}, {"frame": 60, "text": "Rolled"}]})";

void RunFrame(benchmark::State& state, const std::string& json, double at) {
  Frame f(json, at);
  const int bpc = static_cast<int>(state.range(0));
  f.Render(bpc);  // the thread's context and programs are made on the first render
  for (auto _ : state) {
    hostsim::FrameResult r = f.Render(bpc);
    if (r.renderErr || !r.output || !r.returnMsg.empty()) {
      state.SkipWithError("the frame did not render");
      break;
    }
    benchmark::DoNotOptimize(r.output->data);
  }
}

void BM_FrameNumbersBlurOn(benchmark::State& state) { RunFrame(state, NumbersScene(true), 37); }
void BM_FrameNumbersBlurOff(benchmark::State& state) { RunFrame(state, NumbersScene(false), 37); }
void BM_FrameText10Columns(benchmark::State& state) { RunFrame(state, kTextScene, 20); }
void BM_FrameGlyphs(benchmark::State& state) { RunFrame(state, kGlyphsScene, 30); }

// The floor: after one frame the effect's context stays current on this thread; copy one
// full-frame float target into another and read it back into a host world, as the final pass does.
void BM_FloorCopyAndReadBack(benchmark::State& state) {
  Frame f(NumbersScene(false), 37);
  const int bpc = static_cast<int>(state.range(0));
  f.Render(bpc);
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) {
    state.SkipWithError("no GL context current after the frame");
    return;
  }
  hostsim::World output(1920, 1080, hostsim::FormatForBitDepth(bpc));
  FrameBuffer source = CreateFrameBuffer(1920, 1080, false, 1, GL_RGBA32F);
  FrameBuffer copy = CreateFrameBuffer(1920, 1080, false, 1, GL_RGBA32F);
  for (auto _ : state) {
    BlitFrameBuffer(source, copy);
    ReadBackFrameBuffer(copy, bpc, output.get(), 0, 0, GL_COLOR_ATTACHMENT0);
    benchmark::DoNotOptimize(output->data);
  }
  DestroyFrameBuffer(&source);
  DestroyFrameBuffer(&copy);
}

// The stand-in host's own share of a frame: rendering the texture layer for its checkout, and
// un-premultiplying the output after the read-back.
void BM_HostTextureCheckout(benchmark::State& state) {
  Frame f(NumbersScene(false), 37);
  const hostsim::Layer* texture = f.scene.comp->layers.back().get();
  for (const auto& l : f.scene.comp->layers)
    if (l->source && l->source->kind == hostsim::ItemKind::FOOTAGE) texture = l.get();
  const int bpc = static_cast<int>(state.range(0));
  for (auto _ : state) {
    hostsim::World w = hostsim::RenderLayerPixels(*texture, {0, 0, 200, 1000}, 1, 1, hostsim::FormatForBitDepth(bpc));
    benchmark::DoNotOptimize(w->data);
  }
}

void BM_HostUnpremultiplyOutput(benchmark::State& state) {
  Frame f(NumbersScene(false), 37);
  const int bpc = static_cast<int>(state.range(0));
  hostsim::World output(1920, 1080, hostsim::FormatForBitDepth(bpc));
  PF_InData in = f.host->MakeInData(f.scene.instance, {});
  for (auto _ : state) {
    in.utils->premultiply(in.effect_ref, 0, output.get());
    benchmark::DoNotOptimize(output->data);
  }
}

}  // namespace

BENCHMARK(BM_HostTextureCheckout)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostUnpremultiplyOutput)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameNumbersBlurOn)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameNumbersBlurOff)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameText10Columns)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameGlyphs)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloorCopyAndReadBack)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
