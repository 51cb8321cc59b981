// The effect's own GL contexts on X: creation, the fallback to 3.2, no display, make-current.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host_fixture.h"
#include "tests/platform/child_test.h"
#include "render/global_data.h"
#include "render/platform/gl_context.h"
#include "tests/platform/gl_context_records.h"
#include "scoped_env.h"

namespace {

// Returns only the context handle: the captured record lives just for this call, so the tests
// compare handles and never keep a record of a context they do not own.
const void* CurrentContext() {
  const GLContextRecordPtr current(CaptureCurrentGLContext());
  return GLContextOf(current.get());
}

// Destroys the context before deleting its record, since DestroyGLContext takes the record and
// would otherwise get a pointer to freed memory.
struct ContextDeleter {
  void operator()(GLContextRecord* r) const {
    DestroyGLContext(r);
    DeleteGLContextRecord(r);
  }
};
using OwnedContext = std::unique_ptr<GLContextRecord, ContextDeleter>;

TEST(GLContext, CreatesACurrentCoreContextAndASecondBesideIt) {
  // Stdout is captured for the whole test, so the last check proves that creating, switching and
  // clearing contexts print nothing.
  testing::internal::CaptureStdout();
  OwnedContext first(CreateGLContext(nullptr, nullptr));
  ASSERT_TRUE(IsGLContextValid(first.get()));
  EXPECT_EQ(CurrentContext(), GLContextOf(first.get()));
  EXPECT_TRUE(HoldsAWindow(first.get()));
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // The version is compared as a string, so "4.5 Mesa ..." passes because '5' sorts after '1';
  // this holds only while the major version is one digit.
  EXPECT_GE(version, "4.1") << version;
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "set-up leaves no GL error behind";

  // Creating a second context makes it current in place of the first, as the check after it shows.
  OwnedContext second(CreateGLContext(nullptr, nullptr));
  ASSERT_TRUE(IsGLContextValid(second.get()));
  EXPECT_NE(GLContextOf(second.get()), GLContextOf(first.get()));
  EXPECT_EQ(CurrentContext(), GLContextOf(second.get()));

  MakeGLContextCurrent(first.get());
  EXPECT_EQ(CurrentContext(), GLContextOf(first.get()));
  MakeGLContextCurrent(nullptr);
  EXPECT_EQ(CurrentContext(), nullptr);
  // Clearing when nothing is current must be silent; the captured output is checked just below.
  MakeGLContextCurrent(nullptr);  // nothing current: nothing to do
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(GLContext, DestroyEmptiesTheRecordAndASecondDestroyDoesNothing) {
  // A raw pointer rather than OwnedContext, so the record can still be inspected after
  // DestroyGLContext and deleted by hand at the end.
  GLContextRecord* record = CreateGLContext(nullptr, nullptr);
  ASSERT_NE(record, nullptr);
  DestroyGLContext(record);
  EXPECT_FALSE(HoldsAWindow(record));
  EXPECT_EQ(GLContextOf(record), nullptr);
  EXPECT_FALSE(HoldsADeviceContext(record));
  EXPECT_FALSE(IsGLContextValid(record));
  EXPECT_EQ(CurrentContext(), nullptr);
  testing::internal::CaptureStdout();
  DestroyGLContext(record);
  DestroyGLContext(nullptr);
  // After a destroy the record is empty, so nothing becomes current and nothing is printed.
  MakeGLContextCurrent(record);  // an empty record makes no context current
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  DeleteGLContextRecord(record);
  EXPECT_FALSE(IsGLContextValid(nullptr));
}

TEST(GLContext, CallerAttributesAreTriedFirst) {
  // Key and value pairs ending in 0, using the same keys that the next test names kMajor, kMinor
  // and kProfile.
  const int attributes[] = {0x2091, 3, 0x2092, 3, 0x9126, 1, 0};  // 3.3 core
  OwnedContext context(CreateGLContext(nullptr, attributes));
  ASSERT_TRUE(IsGLContextValid(context.get()));
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // The driver may give a newer version than asked: 4.5 gives 45, which passes, and 3.2 gives 32,
  // which fails.
  EXPECT_GE(major * 10 + minor, 33);
}

TEST(GLContext, TheAttributeListsDecideTheContextsFlags) {
  constexpr int kMajor = 0x2091, kMinor = 0x2092, kFlags = 0x2094, kProfile = 0x9126, kCore = 1, kDebugBit = 1;
  const int debug41[] = {kMajor, 4, kMinor, 1, kFlags, kDebugBit, kProfile, kCore, 0};
  const int impossible[] = {kMajor, 99, kMinor, 0, kProfile, kCore, 0};
  struct Case {
    const char* name;
    const int* attributes;
    bool forwardCompatible, debug;
  } cases[] = {
      {"the default 4.1 list asks for a forward-compatible context", nullptr, true, false},
      {"the caller's list replaces it", debug41, false, true},
      // Not the default list again: the 3.2 list, which asks for no flags.
      {"a list the driver refuses falls back to 3.2", impossible, false, false},
  };
  // Each case captures stdout on its own, so even the refused list has to fall back without
  // printing a word.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    OwnedContext context(CreateGLContext(nullptr, c.attributes));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(IsGLContextValid(context.get()));
    GLint flags = -1, profile = -1;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ((flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0, c.forwardCompatible) << flags;
    EXPECT_EQ((flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0, c.debug) << flags;
    // All three paths, including the fallback, must end in a core-profile context.
    EXPECT_EQ(profile, GL_CONTEXT_CORE_PROFILE_BIT);
  }
}

TEST(GLContext, WithoutADisplayCreationFailsWithItsMessage) {
  // DISPLAY is unset only for this scope, so creation fails with exactly one line of output.
  ScopedEnv noDisplay("DISPLAY", nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(CreateGLContext(nullptr, nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Window Creation Failed\n");
}

// Run in a child process whose driver offers only GL 3.2 and GLSL 1.50; the driver reads its
// environment when it loads. (This Mesa keeps GLSL 4.50 under a 3.2 override unless told otherwise,
// and its shader cache would answer a compile it has seen succeed before.)
using GLFallbackChild = HostFixture;

TEST_F(GLFallbackChild, GlobalSetUpWithA32Driver) {
  // This test does real work only inside the child process started by the GLFallback test below,
  // which sets this variable.
  if (!std::getenv("NUMBRELL_FALLBACK_CHILD")) GTEST_SKIP() << "runs as the child of GLFallback";
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  const GlobalData* data = PeekGlobalData(host->globalData());
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->contextRecord, nullptr);
  // Four characters including the space, so only a version string that begins with "3.2 " matches.
  EXPECT_EQ(std::string(data->glVersion).substr(0, 4), "3.2 ") << data->glVersion;
  // Global setup still succeeds under the 3.2 driver, but every program slot is left at 0.
  for (std::uint32_t name : data->programs.names) EXPECT_EQ(name, 0u);
}

TEST(GLFallback, A32DriverGivesA32ContextWhoseShadersFailToCompile) {
  // The overrides and the child marker go into the child's environment, and the second argument
  // names the one test to run there.
  const CommandResult child = RunTestInChild(
      "MESA_GL_VERSION_OVERRIDE=3.2 MESA_GLSL_VERSION_OVERRIDE=150 MESA_SHADER_CACHE_DISABLE=1 NUMBRELL_FALLBACK_CHILD=1",
      "GLFallbackChild.GlobalSetUpWithA32Driver");
  const std::string& out = child.output;
  EXPECT_EQ(child.status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  // The absence of this message shows that setup kept the 3.2 context instead of giving up.
  EXPECT_EQ(out.find("OpenGL 4.1/3.2 Ctx can't be initialized."), std::string::npos) << out;
  auto count = [&](const std::string& what) {
    int n = 0;
    // Searching again from at + 1 counts every occurrence, overlapping ones included.
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  // Every source asks for GLSL 330, which a 3.2 context does not have: each program of the ten
  // reports its two shaders and then fails to link.
  EXPECT_EQ(count("Compile Shader Failed - "), 20) << out;
  // One link failure for each of the ten programs, after its two compile failures.
  EXPECT_EQ(count("Link Program Failed - "), 10) << out;
}

}  // namespace
