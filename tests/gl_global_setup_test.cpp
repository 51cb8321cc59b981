// Global set-up and set-down through the stand-in host: the global context, its programs, the GL
// information the popups show, and the caller's context given back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/param_index.h"
#include "host_fixture.h"
#include "hostsim/handle_store.h"
#include "render/global_data.h"
#include "render/platform/gl_context.h"
#include "tests/platform/gl_context_records.h"
#include "scoped_env.h"

namespace {

using GlobalSetup = HostFixture;

// Captures the calling thread's current GL context in a record that frees itself and returns the
// bare context inside it. Contexts can then be compared by identity, and the result is null when
// nothing is current.
const void* CurrentContext() {
  const GLContextRecordPtr current(CaptureCurrentGLContext());
  return GLContextOf(current.get());
}

// Returns the items text the host recorded for the parameter at `index`. The GL information popups
// are checked through this text.
std::string Popup(const hostsim::Host& host, ParamIndex index) { return host.declaredParams()[index].itemsText; }

TEST_F(GlobalSetup, PopupsShowTheGlobalContextsStrings) {
  Apply();
  const GlobalData* data = PeekGlobalData(host->globalData());
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->contextRecord, nullptr);
  // A zero name in any slot fails the test, so every program of the global set must have been
  // built.
  for (std::uint32_t name : data->programs.names) EXPECT_NE(name, 0u);

  // What a context of our own reports on the same machine.
  GLContextRecord* own = CreateGLContext(nullptr, nullptr);
  // Creating a context leaves it current on this thread, as the next test's `before` check shows.
  // The glGetString and glGetIntegerv calls below therefore ask this new context, not the
  // effect's.
  ASSERT_NE(own, nullptr);
  auto text = [](GLenum name) { return std::string(reinterpret_cast<const char*>(glGetString(name))); };
  GLint maxSamples = 0, maxTextureSize = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  EXPECT_EQ(data->glVersion, text(GL_VERSION));
  EXPECT_EQ(data->glVendor, text(GL_VENDOR));
  EXPECT_EQ(data->glRenderer, text(GL_RENDERER));
  EXPECT_EQ(data->glslVersion, text(GL_SHADING_LANGUAGE_VERSION));
  EXPECT_EQ(data->maxSamples, maxSamples);
  EXPECT_EQ(data->maxTextureSize, maxTextureSize);
  // The strings kept in the global data are compared again below, after this context and its
  // record are gone.
  DestroyGLContext(own);
  DeleteGLContextRecord(own);

  EXPECT_EQ(Popup(*host, PARAM_GPU_VENDOR), data->glVendor);
  EXPECT_EQ(Popup(*host, PARAM_GPU_RENDERER), data->glRenderer);
  // The tests run on Mesa's software renderer, so its renderer string must reach the popup
  // unchanged.
  EXPECT_NE(Popup(*host, PARAM_GPU_RENDERER).find("llvmpipe"), std::string::npos);
  EXPECT_EQ(Popup(*host, PARAM_GL_VERSION), data->glVersion);
  EXPECT_EQ(Popup(*host, PARAM_SHADER_VERSION), data->glslVersion);
  // The numeric limits appear in their popups as decimal text, e.g. a texture size of 16384 shows
  // as "16384".
  EXPECT_EQ(Popup(*host, PARAM_MAX_TEXTURE_SIZE), std::to_string(maxTextureSize));
  EXPECT_EQ(Popup(*host, PARAM_MAX_MULTISAMPLING), std::to_string(maxSamples));
}

TEST_F(GlobalSetup, GivesTheCallersContextBackAndSetdownLeavesNone) {
  // Runs once with a caller's context current and once with none. Set-up must hand back exactly
  // what was current before it.
  for (bool hostHasContext : {true, false}) {
    MakeHost({});
    GLContextRecord* hostContext = hostHasContext ? CreateGLContext(nullptr, nullptr) : nullptr;
    const void* before = CurrentContext();
    EXPECT_EQ(before != nullptr, hostHasContext);
    // Output is captured across set-up and set-down so the test can require that neither prints
    // anything.
    testing::internal::CaptureStdout();
    ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
    EXPECT_EQ(CurrentContext(), before) << "host context: " << hostHasContext;
    // Set-down must give back exactly one handle, the global data, so the count is taken here,
    // between the two calls.
    const std::size_t handles = host->handles().Live();
    ASSERT_EQ(host->GlobalSetdown(), PF_Err_NONE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // After set-down nothing is current, even when the caller had a context before set-up.
    EXPECT_EQ(CurrentContext(), nullptr) << "host context: " << hostHasContext;
    EXPECT_EQ(host->handles().Live(), handles - 1) << "the global data is given back";
    EXPECT_TRUE(host->warnings().empty()) << "the global data is unlocked before it is given back";
    if (hostContext) {
      DestroyGLContext(hostContext);
      DeleteGLContextRecord(hostContext);
    }
  }
}

TEST_F(GlobalSetup, ThePrMrHostGetsTheObsoleteFlagAndStillAGlobalContext) {
  struct Case {
    const char* appl;
    A_long applId;
    A_long outFlags;
  };
  // The two hosts differ only in application id. Their expected out_flags differ, while out_flags2
  // and my_version are the same, and both must still get a global context.
  for (const Case& c : {Case{"PrMr", static_cast<A_long>(FourCharCode("PrMr")), 0x200000},
                        Case{"FXTC", static_cast<A_long>(FourCharCode("FXTC")), 0x4008004}}) {
    hostsim::Host::Options options;
    options.applId = c.applId;
    MakeHost(options);
    ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
    EXPECT_EQ(host->globalSetupOut().out_flags, c.outFlags) << c.appl;
    EXPECT_EQ(host->globalSetupOut().out_flags2, 0x8221408) << c.appl;
    EXPECT_EQ(host->globalSetupOut().my_version, 0x88001u) << c.appl;
    ASSERT_NE(PeekGlobalData(host->globalData()), nullptr);
    EXPECT_NE(PeekGlobalData(host->globalData())->contextRecord, nullptr) << c.appl;
  }
}

TEST_F(GlobalSetup, WithoutADisplayTheEffectGoesOnWithoutGL) {
  std::string out;
  {
    // DISPLAY is unset only inside this block, so window creation fails during Apply. The scope
    // puts it back before the checks run.
    ScopedEnv noDisplay("DISPLAY", nullptr);
    testing::internal::CaptureStdout();
    Apply();
    out = testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(out, "Window Creation Failed\n");
  EXPECT_EQ(host->globalSetupOut().out_flags, 0x4008004);
  const GlobalData* data = PeekGlobalData(host->globalData());
  ASSERT_NE(data, nullptr);
  // A value-initialised GlobalData is the reference, so the byte comparison requires every field,
  // context record and program names included, to have stayed zero.
  const GlobalData zero{};
  EXPECT_EQ(std::memcmp(data, &zero, sizeof zero), 0) << "all zero without GL";
  // Without GL the string popups read NULL and the texture size popup reads 0.
  for (ParamIndex p : {PARAM_GPU_VENDOR, PARAM_GPU_RENDERER, PARAM_GL_VERSION, PARAM_SHADER_VERSION})
    EXPECT_EQ(Popup(*host, p), "NULL");
  EXPECT_EQ(Popup(*host, PARAM_MAX_TEXTURE_SIZE), "0");
  // Set-down with all-zero global data must do no GL work and print nothing.
  testing::internal::CaptureStdout();
  EXPECT_EQ(host->GlobalSetdown(), PF_Err_NONE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(GlobalSetup, ALongRendererTextIsCutTo99Characters) {
  // Mesa takes its configuration options from the environment when a display is opened.
  const std::string renderer(150, 'R');
  PF_Err err;
  {
    // The variable is set only while set-up opens the display. Its 150 characters are more than
    // the 99 the global data keeps.
    ScopedEnv longRenderer("force_gl_renderer", renderer.c_str());
    err = host->GlobalSetup();
  }
  ASSERT_EQ(err, PF_Err_NONE);
  const GlobalData* data = PeekGlobalData(host->globalData());
  ASSERT_NE(data->contextRecord, nullptr);
  EXPECT_EQ(std::string(data->glRenderer), renderer.substr(0, 99));
}

TEST_F(GlobalSetup, ALockThatFailsLeavesNoGlobalDataAndSetdownCopes) {
  // Every lock of a host handle fails with out of memory, yet set-up still reports no error.
  host->faults().Fail("host_lock_handle", PF_Err_OUT_OF_MEMORY);
  testing::internal::CaptureStdout();
  EXPECT_EQ(host->GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(host->GlobalSetdown(), PF_Err_NONE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no GL work without global data";
}

// A host's new handle is not zero: a record that could not be locked, and so was never cleared,
// must not reach parameter set-up or set-down as if it held GL information and a context.
TEST_F(GlobalSetup, ALockThatFailsOnceLeavesNoHandleBehind) {
  host->faults().Fail("host_lock_handle", PF_Err_OUT_OF_MEMORY, 0, 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(host->GlobalSetup(), PF_Err_NONE);
  // After the failed lock the host holds no global data and no live handle.
  EXPECT_EQ(host->globalData(), nullptr);
  EXPECT_EQ(host->handles().Live(), 0u) << "the handle that could not be locked is given back";
  // Parameter set-up runs without global data and falls back to the NULL and 0 texts.
  ASSERT_EQ(host->ParamsSetup(), PF_Err_NONE);
  EXPECT_EQ(Popup(*host, PARAM_GL_VERSION), "NULL");
  EXPECT_EQ(Popup(*host, PARAM_MAX_TEXTURE_SIZE), "0");
  EXPECT_EQ(host->GlobalSetdown(), PF_Err_NONE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no GL work without global data";
}

}  // namespace
