// Every target a frame draws into, made to fail in turn: whichever it is, the frame is the host's
// out-of-memory error and stays clear, never a frame drawn through a target that is not there.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "failing_frame_buffers.h"
#include "pass_image.h"

namespace {

using passimage::World;

class FrameTargets : public passimage::PassScene {};

TEST_F(FrameTargets, AFrameWithATargetThatCannotBeMadeIsAnErrorAndStaysClear) {
  const World text = passimage::CellTexture(10, 10), glyphs = passimage::CellTexture(1, 10);
  struct Case {
    const char* name;
    const char* mode;
    std::vector<std::pair<int, double>> settings;
  } cases[] = {
      // Every kind of target: the prepared texture, the column target and its resolve, the blur
      // passes, the perspective map and image, the output copy; the atlas of Text and Glyphs.
      {"Numbers, moving with motion blur and perspective", "Numbers", {{PARAM_PERSPECTIVE, 50}}},
      {"Text, an atlas per column, motion blur and feather",
       "Text",
       {{PARAM_RANDOMIZE_POSITIONS, 1}, {PARAM_RANDOMIZE_EACH_COLUMN, 1}, {PARAM_FEATHER_RADIUS, 50}}},
      {"Glyphs, motion blur", "Glyphs", {{PARAM_GLYPHS_TOTAL, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(c.mode, 160, 80, std::string(c.mode) == "Glyphs" ? glyphs : text, true);
    Set(PARAM_MOTION_BLUR_AMOUNT, 500);
    Set(PARAM_COLUMNS, 3);
    KeyAt(PARAM_NUMBER, 0, 0);
    KeyAt(PARAM_NUMBER, 30, 999);
    scene.layer->AddMarker(0, u"123");
    scene.layer->AddMarker(1, u"987");
    for (const auto& [index, value] : c.settings) Set(index, value);
    hostsim::FrameRequest request;
    request.frame = 15;
    request.bpc = 8;
    int targets = 0;
    {
      const ScopedFailingFrameBuffer counting(0);
      ASSERT_TRUE(Render(request.frame, request.bpc).output);
      targets = counting.checks();
    }
    EXPECT_GE(targets, 6) << "a blurred, warped or atlas frame makes many targets";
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
