// Renders are kept apart by the effect's render lock: one on another thread waits for the render in
// progress, a failed render lets go of it, and a render that the host starts from inside another on
// the same thread does not wait for itself.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "host_fixture.h"
#include "sdk/pf_suites.h"

namespace {

using namespace std::chrono_literals;

class RenderMutex : public HostFixture {
 protected:
  RenderMutex() : HostFixture({.width = 160, .height = 90, .duration = 2.0, .applied = true}) {}

  // Renders on a thread of its own; false when it did not finish in time (it is left blocked).
  bool RenderOnNewThread(hostsim::FrameResult* result) {
    auto task = std::make_shared<std::packaged_task<hostsim::FrameResult()>>(
        [this] { return host->RenderFrame(*instance, {}); });
    auto done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (done.wait_for(60s) != std::future_status::ready) return false;
    *result = done.get();
    return true;
  }
};

TEST_F(RenderMutex, ARenderOnAnotherThreadStartsOnlyAfterTheOneInProgressReturns) {
  std::mutex m;
  std::condition_variable changed;
  bool aInside = false, releaseA = false, bSent = false, bInside = false;
  auto note = [&](bool& what) {
    std::lock_guard<std::mutex> lock(m);
    what = true;
    changed.notify_all();
  };
  auto waitFor = [&](const bool& what, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m);
    return changed.wait_for(lock, limit, [&] { return what; });
  };

  // A stops inside the host's output checkout until the test lets it go.
  hostsim::FrameRequest a;
  a.duringRender = [&] {
    note(aInside);
    waitFor(releaseA, 60s);
  };
  hostsim::FrameRequest b;
  b.beforeRender = [&] { note(bSent); };
  b.duringRender = [&] { note(bInside); };

  auto renderA = std::async(std::launch::async, [&] { return host->RenderFrame(*instance, a); });
  const bool aHeld = waitFor(aInside, 60s);
  auto renderB = std::async(std::launch::async, [&] { return host->RenderFrame(*instance, b); });
  const bool bWasSent = waitFor(bSent, 60s);
  // Unserialised, B would reach its output checkout well within this.
  const bool bEnteredWhileAHeld = waitFor(bInside, 1000ms);
  note(releaseA);

  ASSERT_EQ(renderA.wait_for(60s), std::future_status::ready);
  ASSERT_EQ(renderB.wait_for(60s), std::future_status::ready);
  ASSERT_TRUE(aHeld);
  ASSERT_TRUE(bWasSent);
  EXPECT_FALSE(bEnteredWhileAHeld) << "B's smart render ran while A's was still inside the host";
  EXPECT_EQ(renderA.get().renderErr, 0);
  EXPECT_EQ(renderB.get().renderErr, 0);
  EXPECT_TRUE(bInside);
}

TEST_F(RenderMutex, AThrownErrorIsReturnedAndReleasesTheLock) {
  const void* worldSuite = nullptr;
  ASSERT_EQ(host->suites().Acquire(kPFWorldSuite, PF_WorldSuite2::kVersion, &worldSuite), kSPNoError);
  host->suites().Release(kPFWorldSuite, PF_WorldSuite2::kVersion);
  host->suites().Withdraw(kPFWorldSuite, PF_WorldSuite2::kVersion);

  hostsim::FrameResult failed;
  ASSERT_TRUE(RenderOnNewThread(&failed));
  EXPECT_EQ(failed.renderErr, A_Err_MISSING_SUITE);
  EXPECT_EQ(failed.returnMsg, "Not able to acquire AEFX Suite.");

  host->suites().Add(kPFWorldSuite, PF_WorldSuite2::kVersion, worldSuite);
  hostsim::FrameResult next;
  ASSERT_TRUE(RenderOnNewThread(&next)) << "the next render on another thread is blocked";
  EXPECT_EQ(next.renderErr, 0);
}

TEST_F(RenderMutex, ARenderInsideARenderOnTheSameThreadDoesNotBlock) {
  hostsim::FrameResult inner;
  bool ranInner = false;
  hostsim::FrameRequest outer;
  outer.duringRender = [&] {
    if (ranInner) return;
    ranInner = true;
    inner = host->RenderFrame(*instance, {});
  };
  auto task = std::async(std::launch::async, [&] { return host->RenderFrame(*instance, outer); });
  ASSERT_EQ(task.wait_for(60s), std::future_status::ready) << "the nested render waits for its own thread";
  EXPECT_EQ(task.get().renderErr, 0);
  EXPECT_TRUE(ranInner);
  EXPECT_EQ(inner.renderErr, 0);
}

}  // namespace
