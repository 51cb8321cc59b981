// Per-thread GL state on host render threads: made on the first render while the global context
// exists, reused afterwards, destroyed when the thread ends.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/render_threads.h"
#include "render/global_data.h"
#include "render/platform/gl_context.h"
#include "tests/platform/gl_context_records.h"
#include "render/thread_gl_state.h"
#include "tests/host_fixture.h"
#include "tests/platform/probe.h"
#include "tests/platform/window_count.h"
#include "tests/scoped_env.h"
#include "tests/counter_scene.h"
#include "tests/thread_gl_state_fixture.h"

namespace {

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
    EXPECT_EQ(seen.gl, ThreadGL::THREAD_GL_NONE) << "no GL to be had: the frame is left cleared";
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
  EXPECT_EQ(first.gl, ThreadGL::THREAD_GL_UNUSABLE);
  EXPECT_EQ(second.gl, ThreadGL::THREAD_GL_UNUSABLE);
  const Seen third = Render(threads, 0, host->globalData());
  EXPECT_EQ(third.context, nullptr) << "no retry with the display back";
  EXPECT_EQ(third.gl, ThreadGL::THREAD_GL_UNUSABLE);
}

TEST_F(ThreadGLStateTest, AContextThatCannotBeMadeCurrentIsAnError) {
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  hostsim::RenderThreads threads(1);
  ASSERT_EQ(Render(threads, 0, host->globalData()).gl, ThreadGL::THREAD_GL_READY);
  const GLContextRecordPtr lost(NewRecordWithoutConnection(PeekGlobalData(host->globalData())->contextRecord));
  ThreadGL gl = ThreadGL::THREAD_GL_READY;
  testing::internal::CaptureStdout();
  threads.Run(0, [&] {
    // The thread's own record goes back before the thread ends, which destroys it.
    ThreadGLState* state = CurrentThreadGLState();
    GLContextRecord* own = std::exchange(state->contextRecord, lost.get());
    PF_InData in = host->MakeInData(nullptr, {});
    in.global_data = host->globalData();
    gl = EnsureThreadGLState(&in);
    state->contextRecord = own;
  });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot Set OpenGL Context\n");
  EXPECT_EQ(gl, ThreadGL::THREAD_GL_UNUSABLE);
}

}  // namespace

namespace {

// Programs are deleted only in their own context: where that context cannot be made current,
// the context that is current keeps its programs and only the lost context is let go.
TEST_F(ThreadGLStateTest, ProgramsOfAContextThatCannotBeMadeCurrentAreNotDeletedInAnother) {
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  hostsim::RenderThreads threads(1);
  ASSERT_EQ(Render(threads, 0, host->globalData()).gl, ThreadGL::THREAD_GL_READY);
  // Another context, current here, whose programs bear the same names as the thread's.
  GLContextRecord* other = CreateGLContext(nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  ProgramSet otherPrograms;
  BuildProgramSet(&otherPrograms);
  threads.Run(0, [&] {
    // The thread's context is swapped for one whose connection is gone.
    ThreadGLState* state = CurrentThreadGLState();
    MakeGLContextCurrent(state->contextRecord);
    DeleteProgramSet(&state->programs);
    DestroyGLContext(state->contextRecord);
    DeleteGLContextRecord(state->contextRecord);
    state->contextRecord = NewRecordWithoutConnection(other);
    state->programs = otherPrograms;
  });
  ASSERT_TRUE(MakeGLContextCurrent(other));
  testing::internal::CaptureStdout();
  RetireEveryThreadGLState();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Cannot Set OpenGL Context\n"), std::string::npos) << out;
  ASSERT_TRUE(MakeGLContextCurrent(other));
  for (std::uint32_t name : otherPrograms.names) EXPECT_TRUE(glIsProgram(name)) << "program " << name;
  DeleteProgramSet(&otherPrograms);
  DestroyGLContext(other);
  DeleteGLContextRecord(other);
}

// A program that failed to build leaves 0 in its slot and the set is used with it: only a missing
// context, or one that cannot be made current, fails the frame.
TEST_F(ThreadGLStateTest, AProgramSlotOfZeroDoesNotFailTheFrame) {
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  hostsim::RenderThreads threads(1);
  ASSERT_EQ(Render(threads, 0, host->globalData()).gl, ThreadGL::THREAD_GL_READY);
  std::uint32_t kept = 0;
  threads.Run(0, [&] { std::swap(kept, CurrentThreadGLState()->programs.names[PROGRAM_BLUR]); });
  const Seen seen = Render(threads, 0, host->globalData());
  threads.Run(0, [&] { std::swap(kept, CurrentThreadGLState()->programs.names[PROGRAM_BLUR]); });
  EXPECT_EQ(seen.gl, ThreadGL::THREAD_GL_READY);
  EXPECT_TRUE(seen.contextCurrent);
}

// A driver that offers only 3.2 builds none of the programs: the frames are rendered with the
// set as it is, not failed.
TEST(ThreadGLStateDriver, ADriverThatBuildsNoProgramFailsNoFrame) {
  CounterScene scene;
  hostsim::RenderThreads threads(1);
  hostsim::FrameResult r;
  testing::internal::CaptureStdout();
  {
    ScopedEnv version("MESA_GL_VERSION_OVERRIDE", "3.2");
    ScopedEnv glsl("MESA_GLSL_VERSION_OVERRIDE", "150");
    threads.Run(0, [&] { r = scene.Frame(); });
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Link Program Failed"), std::string::npos) << "the driver took the programs";
  EXPECT_EQ(r.renderErr, PF_Err_NONE);
}

// A thread whose state has no usable context is given none: whatever context was current on it
// (the host's) is no longer, and the frame is an error.
TEST_F(ThreadGLStateTest, ACallWithoutAUsableContextLeavesNoContextCurrent) {
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  hostsim::RenderThreads threads(2);
  {
    ScopedEnv noDisplay("DISPLAY", nullptr);
    testing::internal::CaptureStdout();
    Render(threads, 0, host->globalData());  // a state without a context
    testing::internal::GetCapturedStdout();
  }
  ASSERT_EQ(Render(threads, 1, host->globalData()).gl, ThreadGL::THREAD_GL_READY);
  const GLContextRecordPtr lost(NewRecordWithoutConnection(PeekGlobalData(host->globalData())->contextRecord));
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t == 0 ? "no context" : "a context that cannot be made current");
    ThreadGL gl = ThreadGL::THREAD_GL_READY;
    const void* before = nullptr;
    const void* after = nullptr;
    testing::internal::CaptureStdout();
    threads.Run(t, [&] {
      GLContextRecord* hosts = CreateGLContext(nullptr, nullptr);
      before = CurrentGLContext();
      // Thread 1's own record goes back before the thread ends, which destroys it.
      ThreadGLState* state = t == 1 ? CurrentThreadGLState() : nullptr;
      GLContextRecord* own = state ? std::exchange(state->contextRecord, lost.get()) : nullptr;
      PF_InData in = host->MakeInData(nullptr, {});
      in.global_data = host->globalData();
      gl = EnsureThreadGLState(&in);
      if (state) state->contextRecord = own;
      after = CurrentGLContext();
      MakeGLContextCurrent(hosts);
      DestroyGLContext(hosts);
      DeleteGLContextRecord(hosts);
    });
    testing::internal::GetCapturedStdout();
    EXPECT_NE(before, nullptr);
    EXPECT_EQ(gl, ThreadGL::THREAD_GL_UNUSABLE);
    EXPECT_EQ(after, nullptr);
  }
}

// 512 from a host call in a pass is the host's error and the frame's, not the effect's own "no GL
// here": the host is told, and the output stays cleared.
TEST(ThreadGLStateDriver, AHostCallThatFailsWith512FailsTheFrame) {
  for (int view : {VIEW_INPUT_PREPROCESSED, VIEW_FINAL_RESULT}) {
    SCOPED_TRACE(view == VIEW_FINAL_RESULT ? "final result" : "the prepared input");
    CounterScene scene;
    scene.Set(PARAM_DEBUG_VIEW, view);
    const hostsim::FrameResult first = scene.Frame();
    ASSERT_EQ(first.renderErr, PF_Err_NONE);
    if (view == VIEW_FINAL_RESULT) {
      ASSERT_TRUE(CounterScene::Drawn(first));
    }
    scene.host->faults().Fail("premultiply", PF_Err_INTERNAL_STRUCT_DAMAGED);
    const hostsim::FrameResult r = scene.Frame();
    EXPECT_EQ(r.renderErr, PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_FALSE(CounterScene::Drawn(r));
  }
}

}  // namespace
