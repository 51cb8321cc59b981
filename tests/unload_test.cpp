// Unloading the effect unloads it: nothing keeps the library mapped, the render threads' GL
// states go at their exit or with the library, whichever comes first, and the next load starts
// without any.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/render_threads.h"
#include "numbrell_command.h"
#include "platform_probe.h"
#include "scoped_env.h"
#include "x_windows.h"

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
  bool FrameDrawn() {
    const hostsim::FrameResult r = host->RenderFrame(*instance, {});
    EXPECT_EQ(r.renderErr, PF_Err_NONE);
    if (!r.output) return false;
    for (int y = 0; y < r.output->height; ++y)
      for (int x = 0; x < r.output->width; ++x)
        if (r.output.Pixel(x, y).alpha != 0) return true;
    return false;
  }
};

TEST(Unload, UnmapsTheLibraryWithEveryThreadsContextAndAReloadStartsClean) {
  ASSERT_FALSE(EffectMapped()) << "another host still holds the effect";
  const int before = CountWindowsNamed(kHiddenWindow);
  ASSERT_GE(before, 0) << "no display";
  {
    Scene scene;
    ASSERT_TRUE(scene.FrameDrawn());
    EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before + 2) << "the global context and this thread's";
    // Host render threads render too; the host ends them before it unloads the effect.
    scene.host->RenderFrames(*scene.instance, std::vector<hostsim::FrameRequest>(3), 2, [](size_t, hostsim::FrameResult& r) {
      EXPECT_EQ(r.renderErr, PF_Err_NONE);
    });
    EXPECT_GT(CountWindowsNamed(kHiddenWindow), before + 2);
  }
  EXPECT_FALSE(EffectMapped()) << "something keeps the effect loaded after the host let it go";
  EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before) << "a context outlived the unload";

  // Loaded again where no context can be made, this thread must find no state of the old load.
  {
    ScopedEnv noDisplay("DISPLAY", nullptr);
    testing::internal::CaptureStdout();
    Scene scene;
    const bool drawn = scene.FrameDrawn();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(drawn) << "the reloaded effect drew with a context of the earlier load";
  }
  {
    Scene scene;
    EXPECT_TRUE(scene.FrameDrawn()) << "a thread that rendered before an unload renders after a reload";
  }
  EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before);
}

// A host keeps its render threads across unload and reload, as every real host does: each unload
// must take every thread's context, programs and hidden window with it, and the same threads
// render again after the reload.
TEST(Unload, RenderThreadsAliveAtUnloadLoseTheirContextsAndRenderAfterAReload) {
  ASSERT_FALSE(EffectMapped()) << "another host still holds the effect";
  const int before = CountWindowsNamed(kHiddenWindow);
  ASSERT_GE(before, 0) << "no display";
  constexpr int kThreads = 3;
  hostsim::RenderThreads threads(kThreads);
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE("load " + std::to_string(cycle + 1));
    {
      Scene scene;
      for (int t = 0; t < kThreads; ++t) {
        bool drawn = false;
        threads.Run(t, [&] { drawn = scene.FrameDrawn(); });
        EXPECT_TRUE(drawn) << "thread " << t;
      }
      EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before + 1 + kThreads) << "the global context and one per thread";
    }
    EXPECT_FALSE(EffectMapped());
    EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before) << "a render thread's window outlived the unload";
    // A context still current on its thread would only be destroyed when released, its programs with it.
    for (int t = 0; t < kThreads; ++t) {
      const void* current = nullptr;
      threads.Run(t, [&] { current = CurrentGLContext(); });
      EXPECT_EQ(current, nullptr) << "thread " << t << " still holds a context";
    }
  }
  for (int t = 0; t < kThreads; ++t) threads.End(t);  // nothing of the unloaded library may run here
  EXPECT_EQ(CountWindowsNamed(kHiddenWindow), before);
}

// Run in a child process (see below), so that a thread end calling into the unloaded library
// shows as the child's crash.
TEST(UnloadChild, AThreadThatOutlivesTheUnload) {
  if (!std::getenv("NUMBRELL_UNLOAD_CHILD")) GTEST_SKIP() << "runs as the child of Unload";
  hostsim::RenderThreads threads(1);
  {
    Scene scene;
    bool drawn = false;
    threads.Run(0, [&] { drawn = scene.FrameDrawn(); });
    ASSERT_TRUE(drawn);
  }
  EXPECT_FALSE(EffectMapped());
  threads.End(0);  // a thread exit that called into the unloaded library would crash here
}

TEST(Unload, AThreadThatOutlivesTheUnloadEndsWithoutCallingIntoTheLibrary) {
  // The leak checker stays on: unload destroyed the thread's context, so nothing of it is left.
  const CommandResult child =
      RunTestInChild("NUMBRELL_UNLOAD_CHILD=1", "UnloadChild.AThreadThatOutlivesTheUnload");
  const std::string& out = child.output;
  EXPECT_EQ(child.status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
