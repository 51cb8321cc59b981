// Unloading the effect while host render threads live: no thread's context, programs, hidden
// window or device context outlives both the unload and its thread, the same threads render again
// after a reload, and thread ends and unload meet in any order without a hang or a crash.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/render_threads.h"
#include "tests/numbrell_command.h"
#include "tests/platform/child_test.h"
#include "tests/platform/probe.h"
#include "scoped_env.h"
#include "tests/platform/window_count.h"

namespace {

constexpr char kHiddenWindow[] = "OpenGL-using FBOs in AE";

bool EffectMapped() { return LibraryLoaded(NUMBRELL_EFFECT_PATH); }

// A Numbers counter over an opaque background with the warnings silenced: a frame is drawn on
// exactly when the pass ran.
struct Scene {
  std::unique_ptr<hostsim::Host> host = std::make_unique<hostsim::Host>();
  hostsim::EffectInstance* instance = nullptr;

  Scene() {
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
  // Renders one frame on the calling thread.
  bool FrameDrawn(PF_Err expected = PF_Err_NONE) {
    const hostsim::FrameResult r = host->RenderFrame(*instance, {});
    EXPECT_EQ(r.renderErr, expected);
    if (!r.output) return false;
    for (int y = 0; y < r.output->height; ++y)
      for (int x = 0; x < r.output->width; ++x)
        if (r.output.Pixel(x, y).alpha != 0) return true;
    return false;
  }
};

// Checks that every device context and GL context the effect got from the system during a test
// was given back by its end (where the platform counts them: Windows).
class NothingKeptOfTheSystem {
 public:
  NothingKeptOfTheSystem() { counted_ = CountEffectSystemObjects(&start_); }
  ~NothingKeptOfTheSystem() {
    SystemObjectCounts end;
    if (!counted_ || !CountEffectSystemObjects(&end)) return;
    EXPECT_GT(end.glContextsMade, start_.glContextsMade) << "nothing was counted";
    EXPECT_EQ(end.deviceContextsGot - start_.deviceContextsGot,
              end.deviceContextsReleased - start_.deviceContextsReleased)
        << "a device context outlived its thread and the unload";
    EXPECT_EQ(end.glContextsMade - start_.glContextsMade, end.glContextsDeleted - start_.glContextsDeleted)
        << "a GL context outlived its thread and the unload";
  }

 private:
  bool counted_ = false;
  SystemObjectCounts start_;
};

// A host keeps its render threads across unload and reload, as every real host does: each unload
// takes every thread's context, programs and hidden window with it, the unloading thread's own
// included, and the same threads render again after the reload. Where a window can only be
// destroyed by the thread that made it (Windows), another thread's window and context go at its
// next render or its end instead; they never pile up.
TEST(Unload, RenderThreadsAliveAtUnloadLoseTheirContextsAndRenderAfterAReload) {
  const int before = CountWindowsNamed(kHiddenWindow);
  ASSERT_GE(before, 0) << "no display";
  constexpr int kThreads = 3;
  const int leftToThreads = WindowsStayWithTheirThreads() ? kThreads : 0;
  NothingKeptOfTheSystem nothingKept;
  hostsim::RenderThreads threads(kThreads);
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE("load " + std::to_string(cycle + 1));
    {
      Scene scene;
      EXPECT_TRUE(scene.FrameDrawn()) << "the unloading thread";
      for (int t = 0; t < kThreads; ++t) {
        bool drawn = false;
        threads.Run(t, [&] { drawn = scene.FrameDrawn(); });
        EXPECT_TRUE(drawn) << "thread " << t;
      }
      EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before + 2 + kThreads) << "the global context and one per thread";
    }
    EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before + leftToThreads) << "a window outlived the unload";
    // A context still current on its thread would only be destroyed when released, its programs with it.
    for (int t = 0; t < kThreads; ++t) {
      const void* current = nullptr;
      threads.Run(t, [&] { current = CurrentGLContext(); });
      EXPECT_EQ(current, nullptr) << "thread " << t << " still holds a context";
    }
  }
  for (int t = 0; t < kThreads; ++t) threads.End(t);
  EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before);
}

// Loaded again where no context can be made, a thread that rendered in the earlier load must find
// no state of it.
TEST(Unload, AReloadWhereNoContextCanBeMadeDrawsWithNothingOfTheEarlierLoad) {
  {
    Scene scene;
    ASSERT_TRUE(scene.FrameDrawn());
  }
  ScopedEnv noDisplay("DISPLAY", nullptr);
  testing::internal::CaptureStdout();
  Scene scene;
  const bool drawn = scene.FrameDrawn();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(drawn) << "the reloaded effect drew with a context of the earlier load";
}

// Ends `count` render threads on threads of their own at the moment the host unloads the effect,
// in an order that changes from cycle to cycle.
void EndRenderThreadsWhileUnloading(int count, int cycle) {
  hostsim::RenderThreads threads(count);
  auto scene = std::make_unique<Scene>();
  for (int t = 0; t < count; ++t) {
    bool drawn = false;
    threads.Run(t, [&] { drawn = scene->FrameDrawn(); });
    ASSERT_TRUE(drawn) << "thread " << t;
  }
  std::atomic<bool> go{false};
  std::vector<std::thread> enders;
  for (int t = 0; t < count; ++t)
    enders.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      if ((t + cycle) % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50 * (cycle % 7)));
      threads.End(t);
    });
  go = true;
  if (cycle % 2) std::this_thread::sleep_for(std::chrono::microseconds(20 * (cycle % 11)));
  scene.reset();
  for (std::thread& ender : enders) ender.join();
}

TEST(Unload, ThreadEndsAndUnloadMeetInAnyOrderWithoutAHang) {
  const int before = CountWindowsNamed(kHiddenWindow);
  ASSERT_GE(before, 0) << "no display";
  NothingKeptOfTheSystem nothingKept;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  int cyclesDone = 0;
  // Each cycle costs a few contexts and their programs; NUMBRELL_UNLOAD_CYCLES=100 for a longer run.
  const char* asked = std::getenv("NUMBRELL_UNLOAD_CYCLES");
  const int cycleCount = asked ? std::atoi(asked) : 16;
  // A hang must fail this test, not stall the whole run: the cycles run on a thread of their own.
  std::thread cycles([&] {
    for (int cycle = 0; cycle < cycleCount && !testing::Test::HasFatalFailure(); ++cycle) {
      SCOPED_TRACE("cycle " + std::to_string(cycle));
      EndRenderThreadsWhileUnloading(1 + cycle % 4, cycle);
      std::lock_guard<std::mutex> lock(mutex);
      ++cyclesDone;
      finished.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    finished.notify_all();
  });
  {
    // The deadline is each cycle's: a long run (or a slow sanitizer build) is no hang.
    std::unique_lock<std::mutex> lock(mutex);
    for (int seen = 0; !done; seen = cyclesDone) {
      if (!finished.wait_for(lock, std::chrono::minutes(5), [&] { return done || cyclesDone != seen; })) {
        std::fprintf(stderr, "thread ends and unload hang: no cycle finished for 5 minutes\n");
        std::_Exit(1);
      }
    }
  }
  cycles.join();
  EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before) << "a window outlived its thread and the unload";
}

// Run in a child process (see below), where no thread but these render, so that a thread end
// calling into an unmapped library shows as the child's crash and a leak as its failure.
TEST(UnloadChild, ThreadsThatOutliveTheUnload) {
  if (!std::getenv("NUMBRELL_UNLOAD_CHILD")) GTEST_SKIP() << "runs as the child of Unload";
  {
    hostsim::RenderThreads threads(2);
    {
      Scene scene;
      for (int t = 0; t < 2; ++t) {
        bool drawn = false;
        threads.Run(t, [&] { drawn = scene.FrameDrawn(); });
        ASSERT_TRUE(drawn);
      }
    }
    // The library stays mapped while a thread that rendered in it lives, so that its end has
    // code to run; the threads end here.
    EXPECT_TRUE(EffectMapped());
  }
  // Once they have gone, a load and unload in which no thread renders leaves nothing mapped. On
  // Windows the last thread's hold goes on a pool thread just after its end: a moment to let it.
  { Scene scene; }
  for (int wait = 0; wait < 100 && EffectMapped(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(EffectMapped()) << "something keeps the effect loaded after its threads and host let it go";
}

TEST(Unload, ThreadsThatOutliveTheUnloadEndWithoutACrashOrALeak) {
  const CommandResult child = RunTestInChild("NUMBRELL_UNLOAD_CHILD=1", "UnloadChild.ThreadsThatOutliveTheUnload");
  const std::string& out = child.output;
  EXPECT_EQ(child.status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
