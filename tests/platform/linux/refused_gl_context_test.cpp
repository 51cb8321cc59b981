// A context the X server refuses to make (here: no indirect rendering, which LIBGL_ALWAYS_INDIRECT
// asks for) is the effect's "no GL", never an end of the process: the refusal is an X error, kept
// from the host's error handler, which still gets its own connection's errors and is back in place
// once the effect is done.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/platform/gl_context.h"
#include "tests/platform/child_test.h"
#include "tests/platform/effect_seams.h"
#include "tests/platform/linux/numbrell_command.h"
#include "tests/scoped_env.h"
#include "tests/scratch_folder.h"

namespace {

// The host's own error handler: records which connection each error came on.
std::mutex gHostErrorsMutex;
std::vector<Display*> gHostErrors;

int RecordHostError(Display* display, XErrorEvent*) {
  std::lock_guard<std::mutex> lock(gHostErrorsMutex);
  gHostErrors.push_back(display);
  return 0;
}

std::vector<Display*> HostErrors() {
  std::lock_guard<std::mutex> lock(gHostErrorsMutex);
  return gHostErrors;
}

// A request the server refuses, on the host's connection, answered before this returns.
void FailARequest(Display* display) {
  XDestroyWindow(display, 0x7fffffff);  // no such window: BadWindow
  XSync(display, False);
}

TEST(RefusedGLContextChild, TheHostKeepsItsHandlerAndItsOwnErrors) {
  if (!std::getenv("NUMBRELL_REFUSED_CONTEXT_CHILD")) GTEST_SKIP() << "runs as the child of RefusedGLContext";
  Display* hostDisplay = XOpenDisplay(nullptr);
  ASSERT_NE(hostDisplay, nullptr);
  XSetErrorHandler(&RecordHostError);

  // Render threads making their contexts at once, each refused.
  constexpr int kThreads = 4;
  std::vector<GLContextRecord*> made(kThreads, nullptr);
  testing::internal::CaptureStdout();
  {
    ScopedEnv indirect("LIBGL_ALWAYS_INDIRECT", "1");
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        made[i] = CreateGLContext(nullptr, nullptr);
      });
    for (std::thread& t : threads) t.join();
  }
  std::string out = testing::internal::GetCapturedStdout();
  for (GLContextRecord* record : made) EXPECT_EQ(record, nullptr);
  std::string expected;
  for (int i = 0; i < kThreads; ++i) expected += "Cannot create OPENGL Context.\n";
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(HostErrors().empty()) << HostErrors().size() << " of the effect's errors reached the host's handler";
  EXPECT_EQ(XSetErrorHandler(&RecordHostError), &RecordHostError) << "the host's handler is back";

  // A context made and destroyed: its requests' errors, if any, are not the host's either.
  GLContextRecord* record = CreateGLContext(nullptr, nullptr);
  ASSERT_NE(record, nullptr);
  DestroyGLContext(record);
  DeleteGLContextRecord(record);
  EXPECT_TRUE(HostErrors().empty());
  EXPECT_EQ(XSetErrorHandler(&RecordHostError), &RecordHostError);

  // While a creation is under way on another thread (held there for good, its trap open), an
  // error of the host's own connection still reaches the host.
  HoldTheNextContextCreation();
  std::thread([] { CreateGLContext(nullptr, nullptr); }).detach();
  ASSERT_TRUE(AContextCreationIsHeld(std::chrono::seconds(60)));
  FailARequest(hostDisplay);
  EXPECT_EQ(HostErrors(), std::vector<Display*>{hostDisplay});
}

TEST(RefusedGLContext, IsNoGLAndTheHostKeepsItsErrorHandler) {
  const CommandResult child =
      RunTestInChild("NUMBRELL_REFUSED_CONTEXT_CHILD=1", "RefusedGLContextChild.TheHostKeepsItsHandlerAndItsOwnErrors", 120);
  EXPECT_EQ(child.status, 0) << child.output;
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

using RefusedGLContextCommand = ScratchFolderTest;

// Every command that sets the effect up, on a display that refuses its contexts: as without GL.
TEST_F(RefusedGLContextCommand, RunsAsWithoutGL) {
  const std::string scene = NUMBRELL_SOURCE_DIR "/examples/default.json";
  const std::string texture = (dir / "texture.png").string();
  struct Case {
    std::string args;
    int status;
    const char* says;  // the one line on standard error
  } cases[] = {
      {"controls " + scene, 0, ""},
      {"texture " + texture, 0, ""},
      {"gl-info", 1, "numbrell: the effect found no OpenGL at set-up"},
      {"render " + scene + " --frames 0-0 -o " + (dir / "out").string(), 1,
       "numbrell: the effect found no OpenGL at set-up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CommandResult run = RunCommandLine("LIBGL_ALWAYS_INDIRECT=1 " + std::string(NUMBRELL_CLI_PATH) + " " +
                                             c.args + " 2>&1 >/dev/null");
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(Lines(run.output), *c.says ? 1 : 0) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
  EXPECT_TRUE(std::filesystem::exists(texture));
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

}  // namespace
