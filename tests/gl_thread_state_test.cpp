// Per-thread GL state on host render threads: made on the first render while the global context
// exists, reused afterwards, destroyed when the thread ends.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render/global_data.h"
#include "host_fixture.h"
#include "hostsim/render_threads.h"
#include "render/platform/gl_context.h"
#include "render/thread_gl_state.h"
#include "tests/platform/window_count.h"
#include "scoped_env.h"

namespace {

// What one render saw of its thread's GL state.
struct Seen {
  const ThreadGLState* state = nullptr;
  const void* context = nullptr;
  bool contextCurrent = false;
  PF_Err err = -1;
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
      seen.err = EnsureThreadGLState(&in);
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

TEST_F(ThreadGLStateTest, EachRenderThreadGetsItsOwnContextAndProgramsOnce) {
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  ASSERT_NE(PeekGlobalData(host->globalData())->contextRecord, nullptr);
  const int before = CountWindowsNamed("OpenGL-using FBOs in AE");
  {
    hostsim::RenderThreads threads(2);
    std::array<Seen, 2> first;
    for (int t = 0; t < 2; ++t) {
      first[static_cast<size_t>(t)] = Render(threads, t, host->globalData());
      const Seen& s = first[static_cast<size_t>(t)];
      ASSERT_NE(s.state, nullptr) << "thread " << t;
      EXPECT_TRUE(s.contextCurrent) << "thread " << t;
      for (std::uint32_t name : s.programs.names) EXPECT_NE(name, 0u) << "thread " << t;
    }
    EXPECT_NE(first[0].context, first[1].context);
    EXPECT_EQ(CountWindowsNamed("OpenGL-using FBOs in AE"), before + 2);

    // A second render on a thread makes its own context current again and creates nothing.
    testing::internal::CaptureStdout();
    const Seen again = Render(threads, 0, host->globalData());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(again.state, first[0].state);
    EXPECT_EQ(again.context, first[0].context);
    EXPECT_TRUE(again.contextCurrent);
    EXPECT_EQ(again.programs.names, first[0].programs.names);
    EXPECT_EQ(CountWindowsNamed("OpenGL-using FBOs in AE"), before + 2);

    threads.End(0);
    EXPECT_EQ(CountWindowsNamed("OpenGL-using FBOs in AE"), before + 1) << "an ended thread keeps its hidden window";
  }
  EXPECT_EQ(CountWindowsNamed("OpenGL-using FBOs in AE"), before);
}

TEST_F(ThreadGLStateTest, WithoutAGlobalContextNoStateIsMadeAndTheTestIsRepeated) {
  hostsim::RenderThreads threads(1);
  GlobalData empty{};  // what set-up leaves where GL is not available
  void* emptyBlock = &empty;
  const PF_Handle emptyHandle = &emptyBlock;
  for (PF_Handle handle : {static_cast<PF_Handle>(nullptr), emptyHandle}) {
    const Seen seen = Render(threads, 0, handle);
    EXPECT_EQ(seen.state, nullptr);
    EXPECT_EQ(seen.err, PF_Err_INTERNAL_STRUCT_DAMAGED) << "no GL to be had: the frame is left cleared";
  }
  // Once the global context exists, the same thread's next render gets its state.
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  const Seen seen = Render(threads, 0, host->globalData());
  EXPECT_NE(seen.state, nullptr);
  EXPECT_TRUE(seen.contextCurrent);
}

TEST_F(ThreadGLStateTest, AThreadWhoseCreationFailedIsNotGivenASecondTry) {
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  hostsim::RenderThreads threads(1);
  auto noDisplay = std::make_unique<ScopedEnv>("DISPLAY", nullptr);
  testing::internal::CaptureStdout();
  const Seen first = Render(threads, 0, host->globalData());
  const Seen second = Render(threads, 0, host->globalData());
  const std::string out = testing::internal::GetCapturedStdout();
  noDisplay.reset();
  EXPECT_EQ(out, "Window Creation Failed\n");
  ASSERT_NE(first.state, nullptr) << "the thread keeps a state without a context";
  EXPECT_EQ(first.state->contextRecord, nullptr);
  EXPECT_EQ(second.state, first.state);
  // GL exists, this thread has none: every frame it is asked for is an error, not a blank frame.
  EXPECT_EQ(first.err, PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(second.err, PF_Err_OUT_OF_MEMORY);
  const Seen third = Render(threads, 0, host->globalData());
  EXPECT_EQ(third.context, nullptr) << "no retry with the display back";
  EXPECT_EQ(third.err, PF_Err_OUT_OF_MEMORY);
}

TEST_F(ThreadGLStateTest, AContextThatCannotBeMadeCurrentIsAnError) {
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  GLContextRecord lost;  // a context whose connection is gone
  lost.glContext = reinterpret_cast<NativeGLContext>(PeekGlobalData(host->globalData())->contextRecord->glContext);
  ThreadGLState state;
  state.contextRecord = &lost;
  for (std::uint32_t& name : state.programs.names) name = 1;
  hostsim::RenderThreads threads(1);
  PF_Err err = PF_Err_NONE;
  testing::internal::CaptureStdout();
  threads.Run(0, [&] {
    LendThreadGLState(&state);
    PF_InData in = host->MakeInData(nullptr, {});
    in.global_data = host->globalData();
    err = EnsureThreadGLState(&in);
    LendThreadGLState(nullptr);
  });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot Set OpenGL Context\n");
  EXPECT_EQ(err, PF_Err_OUT_OF_MEMORY);
}

}  // namespace
