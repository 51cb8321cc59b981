// Per-thread GL state when memory runs out, or the thread's end cannot be arranged: nothing half
// made is kept, and no context is left current, however the first render or a pass ends.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/render_threads.h"
#include "render/thread_gl_state.h"
#include "tests/counter_scene.h"
#include "tests/platform/linux/effect_seams.h"
#include "tests/platform/linux/failing_allocations.h"
#include "tests/platform/probe.h"
#include "tests/scoped_env.h"
#include "tests/thread_gl_state_fixture.h"

namespace {

// Memory that runs out in a thread's first render leaves the thread as it was: its key names no
// freed state, and its next render makes a state as a first render does. The registry is made to
// grow at each first render, so that its growth fails too. Without a display, so that every
// allocation is the effect's own: the driver does not survive an exception thrown through it.
TEST_F(ThreadGLStateTest, AFirstRenderThatRunsOutOfMemoryLeavesNothingHalfMade) {
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  ScopedEnv noDisplay("DISPLAY", nullptr);
  testing::internal::CaptureStdout();
  constexpr int kCrowd = 8;  // live states, each held by the registry
  hostsim::RenderThreads crowd(kCrowd);
  for (int t = 0; t < kCrowd; ++t) Render(crowd, t, host->globalData());
  bool sawThrow = false;
  for (long n = 1;; ++n) {
    const std::string label = "allocation " + std::to_string(n);
    hostsim::RenderThreads threads(1);
    bool failed = false, threw = false;
    const ThreadGLState* left = nullptr;
    threads.Run(0, [&] {
      PF_InData in = host->MakeInData(nullptr, {});
      in.global_data = host->globalData();
      {
        const ScopedFailingAllocation failing(n, AllocationFailure::BAD_ALLOC);
        try {
          EnsureThreadGLState(&in);
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        failed = failing.failed();
      }
      left = CurrentThreadGLState();
    });
    if (!failed) break;
    sawThrow = sawThrow || threw;
    if (threw) {
      EXPECT_EQ(left, nullptr) << label << ": the thread's key names a state that was not kept";
    }
    const Seen next = Render(threads, 0, host->globalData());
    EXPECT_NE(next.state, nullptr) << label;
    EXPECT_EQ(next.gl, ThreadGL::THREAD_GL_UNUSABLE) << label;
    if (HasFailure()) break;
  }
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(sawThrow) << "no allocation of a first render threw";
}

// A first render whose thread's end cannot be arranged keeps no state, as one that runs out of
// memory: the state made for it is freed, so the thread's key must not name it, and the next
// render makes a state as a first render does. With GL, so that the context made is given up too.
TEST_F(ThreadGLStateTest, AFirstRenderWhoseThreadEndCannotBeArrangedKeepsNoState) {
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  hostsim::RenderThreads threads(1);
  ThreadGL gl = ThreadGL::THREAD_GL_READY;
  bool refused = false;
  const ThreadGLState* left = nullptr;
  const void* current = nullptr;
  threads.Run(0, [&] {
    PF_InData in = host->MakeInData(nullptr, {});
    in.global_data = host->globalData();
    {
      const ScopedRefusedThreadEndCall refusing;
      gl = EnsureThreadGLState(&in);
      refused = refusing.refused();
    }
    left = CurrentThreadGLState();
    current = CurrentGLContext();
  });
  ASSERT_TRUE(refused) << "the first render arranged no call at its thread's end";
  EXPECT_EQ(gl, ThreadGL::THREAD_GL_UNUSABLE);
  EXPECT_EQ(current, nullptr);
  // Stops here: a key that names the freed state would be read by the next render.
  ASSERT_EQ(left, nullptr) << "the thread's key names the state that was freed";
  const Seen next = Render(threads, 0, host->globalData());
  EXPECT_EQ(next.gl, ThreadGL::THREAD_GL_READY);
  EXPECT_NE(next.state, nullptr);
  EXPECT_TRUE(next.contextCurrent);
}

// However a pass ends, a thrown exception included, the render thread is left with no context
// current: set-down makes every thread's context current on its own thread to delete its
// programs, then destroys it, and the render thread's next frame must not find it current.
TEST(ThreadGLStateRelease, APassThatThrowsLeavesNoContextCurrentOnItsThread) {
  hostsim::RenderThreads threads(1);
  auto scene = std::make_unique<CounterScene>();
  bool drawn = false;
  threads.Run(0, [&] { drawn = CounterScene::Drawn(scene->Frame()); });
  ASSERT_TRUE(drawn);
  int outOfMemory = 0;
  for (long n = 1;; ++n) {
    const std::string label = "allocation " + std::to_string(n);
    bool failed = false;
    const void* current = nullptr;
    threads.Run(0, [&] {
      {
        const ScopedFailingAllocation failing(n, AllocationFailure::BAD_ALLOC);
        try {
          const hostsim::FrameResult r = scene->Frame();
          outOfMemory += r.renderErr == PF_Err_OUT_OF_MEMORY;
        } catch (const std::bad_alloc&) {
        }
        failed = failing.failed();
      }
      current = CurrentGLContext();
    });
    if (!failed) break;
    EXPECT_EQ(current, nullptr) << label;
    if (HasFailure()) break;
  }
  EXPECT_GT(outOfMemory, 0) << "no allocation of a frame failed";
  // Set-down and unload with the thread alive, then a new load: the thread draws again.
  scene.reset();
  scene = std::make_unique<CounterScene>();
  threads.Run(0, [&] { drawn = CounterScene::Drawn(scene->Frame()); });
  EXPECT_TRUE(drawn);
}

}  // namespace
