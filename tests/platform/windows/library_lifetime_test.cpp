// The effect library's lifetime on Windows: a render thread's end gives its reference to the
// library back only once the thread has wholly gone.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "hostsim/render_threads.h"
#include "tests/counter_scene.h"
#include "tests/platform/child_test.h"
#include "tests/platform/windows/effect_seams.h"
#include "tests/platform/probe.h"

namespace {

bool EffectMapped() { return LibraryLoaded(NUMBRELL_EFFECT_PATH); }

// Run in a child process (see below), where no other thread holds the library. The host unloads
// while a render thread lives; that thread then ends, and pauses just after handing its reference
// on: the library must stay for as long as the thread is still returning through it.
TEST(LibraryLifetimeChild, TheLastThreadsEndHoldsTheLibraryUntilTheThreadHasGone) {
  if (!std::getenv("NUMBRELL_HAND_ON_CHILD")) GTEST_SKIP() << "runs as the child of LibraryLifetime";
  hostsim::RenderThreads threads(1);
  {
    CounterScene scene;
    bool drawn = false;
    threads.Run(0, [&] { drawn = scene.FrameDrawn(); });
    ASSERT_TRUE(drawn);
  }
  ASSERT_TRUE(EffectMapped()) << "the render thread holds the library";
  // A pool thread already there, idle, takes whatever is handed on at once: a new one would only
  // start once the ending thread has left its fiber-local callbacks (Wine starts threads under a
  // lock that those callbacks run under).
  HANDLE ran = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(TrySubmitThreadpoolCallback([](PTP_CALLBACK_INSTANCE, PVOID event) { SetEvent(event); }, ran, nullptr));
  ASSERT_EQ(WaitForSingleObject(ran, 10000), WAIT_OBJECT_0);
  CloseHandle(ran);
  PauseAfterHandingOnTheLibrary(std::chrono::milliseconds(500));
  threads.End(0);
  const HandOnSeen seen = HandOnsSeen();
  EXPECT_EQ(seen.handOns, 1) << "the thread's end handed its reference on once";
  EXPECT_EQ(seen.givenBackWhileRunning, 0)
      << "the thread's reference was given back while the thread was still running in the library";
  for (int wait = 0; wait < 100 && EffectMapped(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(EffectMapped()) << "the reference was not given back once the thread had gone";
}

TEST(LibraryLifetime, TheLastThreadsEndHoldsTheLibraryUntilTheThreadHasGone) {
  const ChildRun child = RunTestInChildWithin(
      "NUMBRELL_HAND_ON_CHILD=1", "LibraryLifetimeChild.TheLastThreadsEndHoldsTheLibraryUntilTheThreadHasGone", 120);
  EXPECT_TRUE(child.ended) << "the child still ran after 2 minutes\n" << child.output;
  EXPECT_EQ(child.exitCode, 0) << child.output;
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

}  // namespace
