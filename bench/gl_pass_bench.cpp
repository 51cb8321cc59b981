// Speed of the GL layer on this machine's GL (llvmpipe here): a frame's upload, a full-frame
// draw into a four-sample target, the resolve, the copy back to host order and the read-back.
// Run under scripts/with-display.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdio>
#include <vector>

#include "render/draw_records.h"
#include "render/gl_targets.h"
#include "render/platform/gl_context.h"
#include "render/program_set.h"

namespace {

// One GL context and its program set; the programs are built only when the context could be made,
// so a missing display leaves `programs` unbuilt rather than failing here.
struct GLSetup {
  GLContextRecord* context = CreateGLContext(nullptr, nullptr);
  ProgramSet programs;
  GLSetup() {
    if (context) BuildProgramSet(&programs);
  }
};

// A function-local static, so the context and programs are made on the first benchmark run,
// outside any timed loop, and shared by the 8- and 32-bit runs for the rest of the process.
GLSetup& Shared() {
  static GLSetup setup;
  return setup;
}

void BM_FrameThroughTheGLLayer(benchmark::State& state) {
  GLSetup& gl = Shared();
  if (!gl.context) {
    state.SkipWithError("no GL context (no display?)");
    return;
  }
  const int bitDepth = static_cast<int>(state.range(0));
  // At 32 bits a pixel is four floats (16 bytes), otherwise four bytes; a 32-bit frame is 1920 *
  // 1080 * 16 = 33,177,600 bytes.
  const int width = 1920, height = 1080, bytesPerPixel = bitDepth == 32 ? 16 : 4;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * bytesPerPixel, 0x80);
  PF_EffectWorld world{};
  world.data = pixels.data();
  world.rowbytes = width * bytesPerPixel;
  world.width = width;
  world.height = height;

  UniformMap uniforms;
  uniforms["bgOpacityF"] = MakeUniformFloat(0.5f);
  uniforms["bgColorF"] = MakeUniformVec3(1, 0, 0);
  // Each iteration makes and frees all four targets, so target allocation is part of the measured
  // frame.
  for (auto _ : state) {
    ScopedFrameBuffer input(CreateFrameBufferForWorld(world, false, 0, GL_RGBA32F));
    // The four-sample target the draw goes into; the blit below resolves it into the single-sample
    // `resolved`.
    ScopedFrameBuffer columns(CreateFrameBufferForWorld(world, false, 4, GL_RGBA32F));
    ScopedFrameBuffer resolved(CreateFrameBufferForWorld(world, false, 0, GL_RGBA32F));
    ScopedFrameBuffer output(CreateFrameBufferForWorld(world, false, 0, GL_RGBA32F));
    UploadWorldTexture(input->colorTexture.textureId, bitDepth, world);
    uniforms["videoTexture"] = MakeUniformTexture2D(input->colorTexture.textureId);
    RunPass(columns.get(), gl.programs[PROGRAM_PREPARE], uniforms, false, 0, 0, false);
    BlitFrameBuffer(columns.get(), resolved.get());
    // The output copy must sample the resolved texture, not the upload, so the uniform is rebound
    // between the two passes.
    uniforms["videoTexture"] = MakeUniformTexture2D(resolved->colorTexture.textureId);
    RunPass(output.get(), gl.programs[PROGRAM_OUTPUT_COPY], uniforms, false, 0, 0, false);
    ReadBackFrameBuffer(output.get(), bitDepth, &world, 0, 0, GL_COLOR_ATTACHMENT0);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameThroughTheGLLayer)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

