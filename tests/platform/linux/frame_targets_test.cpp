// Every target a frame draws into, made to fail in turn: whichever it is, the frame is the host's
// out-of-memory error and stays clear, never a frame drawn through a target that is not there.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/platform/linux/failing_frame_buffers.h"
#include "tests/pass_image.h"

namespace {

class FrameTargets : public passimage::PassScene {};

TEST_F(FrameTargets, AFrameWithATargetThatCannotBeMadeIsAnErrorAndStaysClear) {
  for (const TargetScene& c : EveryTargetScene()) {
    SCOPED_TRACE(c.name);
    LoadTargetScene(c);
    hostsim::FrameRequest request;
    request.frame = 15;
    request.bpc = 8;
    int targets = 0;
    {
      const ScopedFailingFrameBuffer counting(0);
      ASSERT_TRUE(Render(request.frame, request.bpc).output);
      targets = counting.checks();
    }
    EXPECT_GE(targets, c.debugView ? 1 : 6) << "a blurred, warped or atlas frame makes many targets";
    for (int n = 1; n <= targets; ++n) {
      SCOPED_TRACE("target " + std::to_string(n) + " of " + std::to_string(targets));
      testing::internal::CaptureStdout();
      const ScopedFailingFrameBuffer failing(n);
      const hostsim::FrameResult r = host->RenderFrame(*scene.instance, request);
      EXPECT_NE(testing::internal::GetCapturedStdout().find("Framebuffer Error - GL_FRAMEBUFFER_UNSUPPORTED"),
                std::string::npos);
      EXPECT_EQ(r.renderErr, PF_Err_OUT_OF_MEMORY);
      ASSERT_TRUE(r.output);
      int drawn = 0;
      for (int y = 0; y < r.output->height; ++y)
        for (int x = 0; x < r.output->width; ++x) drawn += r.output.Pixel(x, y).alpha != 0;
      EXPECT_EQ(drawn, 0) << "the frame stays clear";
    }
  }
}

}  // namespace
