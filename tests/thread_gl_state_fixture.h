// What a render-like call sees of its thread's GL state, on host render threads.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "hostsim/render_threads.h"
#include "render/platform/gl_context.h"
#include "tests/platform/gl_context_records.h"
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
        seen.context = GLContextOf(state->contextRecord);
        const GLContextRecordPtr current(CaptureCurrentGLContext());
        seen.contextCurrent = GLContextOf(current.get()) == seen.context;
        seen.programs = state->programs;
      } else {
        seen.state = CurrentThreadGLState();
      }
    });
    return seen;
  }
};
