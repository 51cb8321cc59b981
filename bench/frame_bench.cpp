// One 1920 x 1080 frame per mode through the stand-in host, from EffectMain's smart render to the
// pixels in the output world, at 8 and 32 bits; beside it the floor, on a GL context of its own on
// the same thread: a bare full-frame copy between two float targets and its read-back into a host
// world. Each frame
// benchmark also reports its time as a multiple of the 8-bit floor measured in the same process
// ("floor8_ratio") and the page faults it takes ("faults_per_frame").
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "hostsim/render/layer_render.h"
#include "hostsim/scene/scene.h"
#include "render/gl_targets.h"
#include "render/platform/gl_context.h"
#include "tests/platform/probe.h"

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

// A context of the floor's own, current on this thread while it lives: render threads release
// theirs after each frame, so there is none to borrow.
class FloorContext {
 public:
  FloorContext() : record_(CreateGLContext(nullptr, nullptr)) {}
  ~FloorContext() {
    if (!record_) return;
    DestroyGLContext(record_);
    DeleteGLContextRecord(record_);
  }
  FloorContext(const FloorContext&) = delete;
  FloorContext& operator=(const FloorContext&) = delete;
  bool made() const { return record_ != nullptr; }

 private:
  GLContextRecord* record_;
};

// The floor's two full-frame float targets and the host world it reads back into.
struct FloorTargets {
  hostsim::World output;
  FrameBuffer source = CreateFrameBuffer(1920, 1080, false, 1, GL_RGBA32F);
  FrameBuffer copy = CreateFrameBuffer(1920, 1080, false, 1, GL_RGBA32F);

  explicit FloorTargets(int bpc) : output(1920, 1080, hostsim::FormatForBitDepth(bpc)) {}
  ~FloorTargets() {
    DestroyFrameBuffer(&source);
    DestroyFrameBuffer(&copy);
  }
  bool made() const { return source.frameBufferId && copy.frameBufferId; }
  void CopyAndReadBack(int bpc) {
    BlitFrameBuffer(source, copy);
    ReadBackFrameBuffer(copy, bpc, output.get(), 0, 0, GL_COLOR_ATTACHMENT0);
  }
};

// The floor's median in milliseconds; 0 where it cannot be measured.
double FloorMilliseconds(int bpc) {
  const FloorContext context;
  if (!context.made()) return 0;
  FloorTargets targets(bpc);
  if (!targets.made()) return 0;
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    const auto start = std::chrono::steady_clock::now();
    targets.CopyAndReadBack(bpc);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + 7, times.end());
  return times[7];
}

void RunFrame(benchmark::State& state, const std::string& json, double at) {
  Frame f(json, at);
  const int bpc = static_cast<int>(state.range(0));
  f.Render(bpc);  // the thread's context and programs are made on the first render
  f.Render(bpc);  // and the allocator has seen a whole frame's memory
  const double floor8 = FloorMilliseconds(8);
  if (floor8 <= 0) {
    state.SkipWithError("the floor could not be measured");
    return;
  }
  double milliseconds = 0;
  const long faultsBefore = PageFaults();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    hostsim::FrameResult r = f.Render(bpc);
    milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (r.renderErr || !r.output || !r.returnMsg.empty()) {
      state.SkipWithError("the frame did not render");
      break;
    }
    benchmark::DoNotOptimize(r.output->data);
  }
  const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["faults_per_frame"] = static_cast<double>(PageFaults() - faultsBefore) / frames;
  state.counters["floor8_ratio"] = milliseconds / frames / floor8;
}

void BM_FrameNumbersBlurOn(benchmark::State& state) { RunFrame(state, NumbersScene(true), 37); }
void BM_FrameNumbersBlurOff(benchmark::State& state) { RunFrame(state, NumbersScene(false), 37); }
void BM_FrameText10Columns(benchmark::State& state) { RunFrame(state, kTextScene, 20); }
void BM_FrameGlyphs(benchmark::State& state) { RunFrame(state, kGlyphsScene, 30); }

// The floor: copy one full-frame float target into another and read it back into a host world,
// as the final pass does.
void BM_FloorCopyAndReadBack(benchmark::State& state) {
  const int bpc = static_cast<int>(state.range(0));
  const FloorContext context;
  if (!context.made()) {
    state.SkipWithError("no GL context for the floor");
    return;
  }
  FloorTargets targets(bpc);
  if (!targets.made()) {
    state.SkipWithError("the floor's targets could not be made");
    return;
  }
  for (auto _ : state) {
    targets.CopyAndReadBack(bpc);
    benchmark::DoNotOptimize(targets.output->data);
  }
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
