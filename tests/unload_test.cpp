// Unloading the effect while host render threads live: no thread's context, programs, hidden
// window or device context outlives both the unload and its thread, the same threads render again
// after a reload, and thread ends and unload meet in any order without a hang or a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/counter_scene.h"
#include "tests/platform/effect_seams.h"
#include "hostsim/render_threads.h"
#include "tests/platform/child_test.h"
#include "tests/platform/probe.h"
#include "tests/scoped_env.h"
#include "tests/platform/window_count.h"

namespace {

constexpr char kHiddenWindow[] = "OpenGL-using FBOs in AE";

bool EffectMapped() { return LibraryLoaded(NUMBRELL_EFFECT_PATH); }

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
      CounterScene scene;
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
    CounterScene scene;
    ASSERT_TRUE(scene.FrameDrawn());
  }
  ScopedEnv noDisplay("DISPLAY", nullptr);
  testing::internal::CaptureStdout();
  CounterScene scene;
  const bool drawn = scene.FrameDrawn();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(drawn) << "the reloaded effect drew with a context of the earlier load";
}

// Ends `count` render threads on threads of their own at the moment the host unloads the effect,
// in an order that changes from cycle to cycle.
void EndRenderThreadsWhileUnloading(int count, int cycle) {
  hostsim::RenderThreads threads(count);
  auto scene = std::make_unique<CounterScene>();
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

// Runs the cycles on a thread of their own, so that a hang fails the test rather than stall the
// whole run: the process ends when no cycle has finished for 5 minutes. `afterCycle` is called after
// each cycle with its number.
void RunUnloadCycles(int cycleCount, const std::function<void(int)>& afterCycle) {
  std::mutex mutex;
  std::condition_variable progressed;
  int cyclesDone = 0;
  bool done = false;
  std::thread cycles([&] {
    for (int cycle = 0; cycle < cycleCount && !testing::Test::HasFatalFailure(); ++cycle) {
      SCOPED_TRACE("cycle " + std::to_string(cycle));
      EndRenderThreadsWhileUnloading(1 + cycle % 4, cycle);
      afterCycle(cycle);
      std::lock_guard<std::mutex> lock(mutex);
      ++cyclesDone;
      progressed.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    progressed.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex);
  for (int seen = -1; !done; seen = cyclesDone) {
    if (!progressed.wait_for(lock, std::chrono::minutes(5), [&] { return done || cyclesDone != seen; })) {
      std::fprintf(stderr, "thread ends and unload hang: no cycle finished for 5 minutes\n");
      std::_Exit(1);
    }
  }
  lock.unlock();
  cycles.join();
}

// NUMBRELL_UNLOAD_CYCLES sets the number of cycles (16 by default).
int UnloadCycleCount() {
  const char* asked = std::getenv("NUMBRELL_UNLOAD_CYCLES");
  return std::max(2, asked ? std::atoi(asked) : 16);
}

TEST(Unload, ThreadEndsAndUnloadMeetInAnyOrderWithoutAHang) {
  const int before = CountWindowsNamed(kHiddenWindow);
  ASSERT_GE(before, 0) << "no display";
  NothingKeptOfTheSystem nothingKept;
  RunUnloadCycles(UnloadCycleCount(), [](int) {});
  EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before) << "a window outlived its thread and the unload";
}

// A load and unload in which no thread renders, then a wait for the library to go: on Windows the
// last thread's reference goes on a pool thread just after its end; on Linux an unload that met a
// thread's end is finished by the next one.
void LoadAndUnloadUntilGone() {
  { CounterScene scene; }
  for (int wait = 0; wait < 100 && EffectMapped(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(EffectMapped()) << "the library outlived its threads and the unload";
}

// Run as the child of the test below, where nothing else holds the library, so that the library
// goes with the last of its users: nothing of a load outlives it, no window, device context, GL
// context or thread slot (a TLS index, a fiber-local index, a pthread key).
TEST(UnloadChild, LoadCyclesLeaveNothing) {
  if (!std::getenv("NUMBRELL_LOAD_CYCLES_CHILD")) GTEST_SKIP() << "runs as the child of Unload";
  const int before = CountWindowsNamed(kHiddenWindow);
  ASSERT_GE(before, 0) << "no display";
  NothingKeptOfTheSystem nothingKept;
  FirstFreeThreadSlots afterFirstCycle;
  RunUnloadCycles(UnloadCycleCount(), [&](int cycle) {
    // The first load may take slots that the system's own libraries keep for the process.
    if (cycle != 0) return;
    LoadAndUnloadUntilGone();
    afterFirstCycle = FindFirstFreeThreadSlots();
  });
  LoadAndUnloadUntilGone();
  const FirstFreeThreadSlots afterLast = FindFirstFreeThreadSlots();
  EXPECT_EQ(afterLast.first, afterFirstCycle.first) << "thread slots lost over " << UnloadCycleCount() - 1 << " loads";
  EXPECT_EQ(afterLast.second, afterFirstCycle.second) << "thread slots lost over " << UnloadCycleCount() - 1 << " loads";
  EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before) << "a window outlived its thread and the unload";
}

TEST(Unload, LoadCyclesLeaveNothing) {
  const ChildRun child = RunTestInChildWithin("NUMBRELL_LOAD_CYCLES_CHILD=1", "UnloadChild.LoadCyclesLeaveNothing",
                                              120 + 5 * UnloadCycleCount());
  EXPECT_TRUE(child.ended) << "the child did not finish in time\n" << child.output;
  EXPECT_EQ(child.exitCode, 0) << child.output;
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

// A host may set the effect up on one thread and set it down and unload it on another: the global
// context's window goes all the same, though only the thread that made a window may destroy it
// (Windows), and the set-up thread lives on.
TEST(Unload, SetdownAndUnloadOnAnotherThreadThanSetupLeaveNothing) {
  const int before = CountWindowsNamed(kHiddenWindow);
  ASSERT_GE(before, 0) << "no display";
  NothingKeptOfTheSystem nothingKept;
  // 0 sets up, 1 sets down and unloads; neither renders, so that no thread state keeps the library.
  hostsim::RenderThreads threads(2);
  for (int cycle = 0; cycle < 12; ++cycle) {
    SCOPED_TRACE("load " + std::to_string(cycle + 1));
    std::unique_ptr<CounterScene> scene;
    threads.Run(0, [&] { scene = std::make_unique<CounterScene>(); });
    threads.Run(1, [&] { scene.reset(); });
    EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before) << "a window outlived the set-down and unload";
  }
}

// Run as the child of the test below: a render thread is stopped while it makes its context (and
// holds the lock that creation is made under) when the process exits, as a host may exit with render
// threads busy.
TEST(UnloadChild, ExitWhileAThreadMakesItsContext) {
  const char* status = std::getenv("NUMBRELL_EXIT_CHILD");
  if (!status) GTEST_SKIP() << "runs as the child of Unload";
  hostsim::RenderThreads threads(1);
  CounterScene scene;
  bool drawn = false;
  threads.Run(0, [&] { drawn = scene.FrameDrawn(); });
  ASSERT_TRUE(drawn) << "a thread with a context of its own at the exit";
  HoldTheNextContextCreation();
  std::thread([&] { scene.Frame(); }).detach();
  ASSERT_TRUE(AContextCreationIsHeld(std::chrono::seconds(60)));
  std::fflush(nullptr);
  std::exit(std::atoi(status));
}

TEST(Unload, AProcessThatExitsWhileAThreadMakesItsContextEndsWithItsOwnStatus) {
  constexpr int kStatus = 37;
  // The child leaves its threads' memory to the exit on purpose: no leak check there.
  const ChildRun child = RunTestInChildWithin("NUMBRELL_EXIT_CHILD=" + std::to_string(kStatus) +
                                                  " ASAN_OPTIONS=detect_leaks=0",
                                              "UnloadChild.ExitWhileAThreadMakesItsContext", 60);
  EXPECT_TRUE(child.ended) << "the exit hung: the child still ran after a minute\n" << child.output;
  EXPECT_EQ(child.exitCode, kStatus) << child.output;
}

// Run in a child process (see below), where no thread but these render, so that a thread end
// calling into an unmapped library shows as the child's crash and a leak as its failure.
TEST(UnloadChild, ThreadsThatOutliveTheUnload) {
  if (!std::getenv("NUMBRELL_UNLOAD_CHILD")) GTEST_SKIP() << "runs as the child of Unload";
  {
    hostsim::RenderThreads threads(2);
    {
      CounterScene scene;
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
  { CounterScene scene; }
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
