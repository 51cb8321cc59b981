// What a render-like call sees of its thread's GL state, on host render threads.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/render_threads.h"
#include "render/platform/gl_context.h"
#include "render/thread_gl_state.h"
#include "tests/host_fixture.h"

inline void PrintTo(ThreadGL gl, std::ostream* out) {
  *out << (gl == ThreadGL::THREAD_GL_READY ? "ready" : gl == ThreadGL::THREAD_GL_NONE ? "no GL" : "unusable");
}

// What one render saw of its thread's GL state.
struct Seen {
  const ThreadGLState* state = nullptr;
  const void* context = nullptr;
  bool contextCurrent = false;
  ThreadGL gl = ThreadGL::THREAD_GL_UNUSABLE;
  ProgramSet programs;
};

class ThreadGLStateTest : public HostFixture {
 protected:
  // One render-like call on a host render thread: what a pass does first.
  Seen Render(hostsim::RenderThreads& threads, int index, PF_Handle globalData) {
    Seen seen;
    threads.Run(index, [&] {
      PF_InData in = host->MakeInData(nullptr, {});
      in.global_data = globalData;
      seen.gl = EnsureThreadGLState(&in);
      if (const ThreadGLState* state = UsableThreadGLState()) {
        seen.state = state;
        seen.context = state->contextRecord->glContext;
        GLContextRecord* current = CaptureCurrentGLContext();
        seen.contextCurrent = current->glContext == seen.context;
        delete current;
        seen.programs = state->programs;
      } else {
        seen.state = CurrentThreadGLState();
      }
    });
    return seen;
  }
};

// A Numbers counter over an opaque background, warnings silenced: a frame is drawn on exactly
// when the pass ran.
struct CounterScene {
  std::unique_ptr<hostsim::Host> host = std::make_unique<hostsim::Host>();
  hostsim::EffectInstance* instance = nullptr;

  CounterScene() {
    hostsim::Composition& comp = host->project().AddComposition("Comp 1", 64, 32, 30.0, 1.0);
    hostsim::Composition& tex = host->project().AddComposition("Numbrell_Texture", 100, 100, 30.0, 1.0);
    hostsim::Layer& texture = comp.AddLayer("Numbrell_Texture", hostsim::LayerKind::AV, &tex);
    instance = &host->ApplyEffect(comp.AddLayer("Counter", hostsim::LayerKind::SOLID));
    Set(PARAM_MODE, MODE_NUMBERS);
    Set(PARAM_SOURCE_TEXTURE, texture.id);
    Set(PARAM_BACKGROUND_OPACITY, 100);
    Set(PARAM_SILENCE_WARNINGS, 1);
  }
  void Set(int index, double value) {
    instance->streams[static_cast<size_t>(index)].value = hostsim::StreamValue::One(value);
  }
  hostsim::FrameResult Frame() { return host->RenderFrame(*instance, {}); }
  static bool Drawn(const hostsim::FrameResult& r) {
    if (!r.output) return false;
    for (int y = 0; y < r.output->height; ++y)
      for (int x = 0; x < r.output->width; ++x)
        if (r.output.Pixel(x, y).alpha != 0) return true;
    return false;
  }
};
