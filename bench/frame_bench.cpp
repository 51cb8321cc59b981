// One 1920 x 1080 frame per mode, from smart pre-render and smart render through EffectMain to
// pixels in the host's output world, beside the floor: a bare full-frame upload and read-back on
// one GL context. Run under a display: bash scripts/with-display build/numbrell_bench
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/scene/scene.h"
#include "render/gl_targets.h"
#include "render/platform/gl_context.h"

namespace {

const std::string kExamples = std::string(NUMBRELL_SOURCE_DIR) + "/examples/";

enum BenchScene { NUMBERS_BLUR, NUMBERS_STILL, TEXT_10, GLYPHS };

void SmartRenderFrame(benchmark::State& state) {
  const auto which = static_cast<BenchScene>(state.range(0));
  const int bpc = static_cast<int>(state.range(1));
  hostsim::Host host;
  const char* file = which == TEXT_10 ? "text.json" : which == GLYPHS ? "glyphs.json" : "default.json";
  hostsim::Scene scene = hostsim::LoadScene(host, kExamples + file);
  if (which == NUMBERS_STILL) {
    scene.comp->flags &= ~AEGP_CompFlag_ENABLE_MOTION_BLUR;
    scene.layer->flags &= ~AEGP_LayerFlag_MOTION_BLUR;
  }
  if (which == TEXT_10) scene.instance->streams[PARAM_COLUMNS].value = hostsim::StreamValue::One(10);
  hostsim::FrameRequest request;
  request.frame = 40;  // mid-roll in every example
  request.bpc = bpc;
  for (auto _ : state) {
    hostsim::FrameResult r = host.RenderFrame(*scene.instance, request);
    if (r.renderErr || !r.output) state.SkipWithError("the frame did not render");
    benchmark::DoNotOptimize(r.output->data);
  }
}

void CopyAndReadBackFloor(benchmark::State& state) {
  const int bpc = static_cast<int>(state.range(0));
  GLContextRecord* context = CreateGLContext(nullptr, nullptr);
  if (!context) {
    state.SkipWithError("no GL context");
    return;
  }
  {
    hostsim::World output(1920, 1080, hostsim::FormatForBitDepth(bpc));
    FrameBuffer target = CreateFrameBufferForWorld(*output, false, 1, GL_RGBA32F);
    for (auto _ : state) {
      UploadWorldTexture(target.colorTexture.textureId, bpc, *output);
      ReadBackFrameBuffer(target, bpc, output.get(), 0, 0, GL_COLOR_ATTACHMENT0);
      benchmark::DoNotOptimize(output->data);
    }
    DestroyFrameBuffer(&target);
  }
  DestroyGLContext(context);
  delete context;
}

}  // namespace

BENCHMARK(SmartRenderFrame)
    ->ArgsProduct({{NUMBERS_BLUR, NUMBERS_STILL, TEXT_10, GLYPHS}, {8, 32}})
    ->ArgNames({"scene", "bpc"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CopyAndReadBackFloor)->Arg(8)->Arg(32)->ArgName("bpc")->Unit(benchmark::kMillisecond);
