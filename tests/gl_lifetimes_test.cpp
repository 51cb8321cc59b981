// GL object lifetimes of whole frames and of the effect's contexts: a frame leaves nothing in
// its thread's context but the ten programs, and set-down and unload delete those programs in
// the context they belong to.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "gl_names.h"
#include "pass_image.h"
#include "render/global_data.h"
#include "render/platform/gl_context.h"
#include "tests/platform/gl_context_records.h"

namespace {

const void* CurrentContext() {
  const GLContextRecordPtr current(CaptureCurrentGLContext());
  return GLContextOf(current.get());
}

class GLLifetimes : public passimage::PassScene {};

// The context a frame draws in, caught at its first program use: a render leaves no context
// current on its thread (unload may need to make any thread's context current elsewhere).
GLContextRecord* drawnIn = nullptr;
PFNGLUSEPROGRAMPROC useProgram = nullptr;

void GLAPIENTRY RecordUseProgram(GLuint program) {
  if (!drawnIn) drawnIn = CaptureCurrentGLContext();
  useProgram(program);
}

// The effect reaches GL through the same loader: its program uses pass through the recorder.
// Making a context loads the entry points again, so the recorder sees only frames on a thread
// that rendered before.
class FrameContext {
 public:
  FrameContext() {
    useProgram = __glewUseProgram;
    __glewUseProgram = &RecordUseProgram;
  }
  ~FrameContext() {
    __glewUseProgram = useProgram;
    DeleteGLContextRecord(drawnIn);
    drawnIn = nullptr;
  }
  FrameContext(const FrameContext&) = delete;
  FrameContext& operator=(const FrameContext&) = delete;

  const GLContextRecord* get() const { return drawnIn; }
};

TEST_F(GLLifetimes, AFrameLeavesOnlyItsThreadsTenPrograms) {
  for (const TargetScene& c : EveryTargetScene()) {
    SCOPED_TRACE(c.name);
    LoadTargetScene(c);
    ASSERT_TRUE(Render(15, 8).output);
    const FrameContext frame;
    ASSERT_TRUE(Render(15, 8).output);
    EXPECT_EQ(CurrentContext(), nullptr) << "the render released its thread's context";
    ASSERT_NE(frame.get(), nullptr);
    MakeGLContextCurrent(frame.get());
    ASSERT_NE(CurrentContext(), nullptr);
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glBindTexture(GL_TEXTURE_2D, probe);
    ASSERT_EQ(LiveNames(glIsTexture), std::vector<GLuint>{probe}) << "the look-up sees a live texture";
    glDeleteTextures(1, &probe);

    EXPECT_EQ(LiveNames(glIsTexture), std::vector<GLuint>{});
    EXPECT_EQ(LiveNames(glIsFramebuffer), std::vector<GLuint>{});
    EXPECT_EQ(LiveNames(glIsBuffer), std::vector<GLuint>{});
    EXPECT_EQ(LiveNames(glIsVertexArray), std::vector<GLuint>{});
    EXPECT_EQ(LiveNames(glIsShader), std::vector<GLuint>{});
    EXPECT_EQ(LiveNames(glIsProgram).size(), 10u);
    MakeGLContextCurrent(nullptr);
  }
}

// Records each program deletion with the context current at the time, then deletes as GL does.
struct Deletion {
  GLuint program;
  const void* context;
};
std::vector<Deletion>* deletions = nullptr;
PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;

void GLAPIENTRY RecordDeleteProgram(GLuint program) {
  deletions->push_back({program, CurrentContext()});
  deleteProgram(program);
}

// The effect reaches GL through the same loader: its program deletions pass through the recorder.
class ProgramDeletions {
 public:
  ProgramDeletions() {
    deletions = &seen_;
    deleteProgram = __glewDeleteProgram;
    __glewDeleteProgram = &RecordDeleteProgram;
  }
  ~ProgramDeletions() {
    __glewDeleteProgram = deleteProgram;
    deletions = nullptr;
  }
  ProgramDeletions(const ProgramDeletions&) = delete;
  ProgramDeletions& operator=(const ProgramDeletions&) = delete;

  // Programs deleted while `context` was current, in ascending order.
  std::vector<GLuint> In(const void* context) const {
    std::vector<GLuint> names;
    for (const Deletion& d : seen_)
      if (d.context == context) names.push_back(d.program);
    std::sort(names.begin(), names.end());
    return names;
  }
  size_t count() const { return seen_.size(); }

 private:
  std::vector<Deletion> seen_;
};

TEST_F(GLLifetimes, SetdownDeletesTheProgramsOfEveryContext) {
  Load("Numbers", 64, 32, passimage::CellTexture(2, 10));
  ASSERT_TRUE(Render(0, 8).output);
  const FrameContext frame;
  ASSERT_TRUE(Render(0, 8).output);
  ASSERT_NE(frame.get(), nullptr);
  const void* threadContext = GLContextOf(frame.get());  // this thread's
  const GlobalData* global = PeekGlobalData(host->globalData());
  ASSERT_NE(global, nullptr);
  ASSERT_NE(global->contextRecord, nullptr);
  const void* globalContext = GLContextOf(global->contextRecord);
  std::vector<GLuint> globalPrograms(std::begin(global->programs.names), std::end(global->programs.names));
  std::sort(globalPrograms.begin(), globalPrograms.end());
  ASSERT_EQ(std::count(globalPrograms.begin(), globalPrograms.end(), 0u), 0);

  // Set-down deletes the global programs and, with them, this render thread's, each in its own
  // context; unload has nothing left to delete.
  ProgramDeletions recorded;
  ASSERT_EQ(host->GlobalSetdown(), PF_Err_NONE);
  EXPECT_EQ(recorded.In(globalContext), globalPrograms) << "global set-down";
  EXPECT_EQ(recorded.In(threadContext).size(), 10u) << "this thread's, at set-down";
  EXPECT_EQ(recorded.count(), 20u);
  host.reset();
  EXPECT_EQ(recorded.count(), 20u) << "unload";
}

}  // namespace
