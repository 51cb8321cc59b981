// The banner in the effect controls, drawn through the stand-in host's Drawbot suites.
#include <gtest/gtest.h>

#include <cstring>

#include "banner/banner_image.h"
#include "host_fixture.h"
#include "hostsim/canvas.h"
#include "hostsim/handle_store.h"
#include "sdk/drawbot_suites.h"
#include "sdk/pf_suites.h"

namespace {

// Every test here starts with the effect already applied. Draw hands the host fresh out data and a
// zeroed event before each call, so flags or a message left by an earlier draw cannot make a later
// check pass.
class ControlsBanner : public HostFixture {
 protected:
  ControlsBanner() : HostFixture({.applied = true}) {}

  // Draws the banner parameter's custom UI for the given area and frame rectangle. It returns the
  // effect's error, and the event's out flags show whether the effect claimed the event.
  PF_Err Draw(A_long area, PF_Rect frame) {
    out = host->MakeOutData();
    event = PF_EventExtra{};
    return host->DrawControl(*instance, PARAM_BANNER, area, frame, 400, 160, &event, &out);
  }

  PF_EventExtra event{};
  PF_OutData out{};
};

// The banner pixels are laid out four bytes each, with rows kBannerRowBytes apart. Every pixel
// must be grey (first three bytes equal), and fully transparent pixels must be zero there too.
// Each covered pixel must be at least half bright and lie within x 12..371 and y 23..176. More
// than 300 by 120 pixels must be covered, so a blank or shrunken image fails.
TEST(BannerImage, IsAGreyShapeInsideItsBounds) {
  int covered = 0;
  for (int y = 0; y < kBannerHeight; ++y)
    for (int x = 0; x < kBannerWidth; ++x) {
      const std::uint8_t* p = &BannerImage[static_cast<size_t>(y * kBannerRowBytes + x * 4)];
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
      if (p[3] == 0) {
        ASSERT_EQ(p[0], 0) << x << "," << y;
        continue;
      }
      ++covered;
      ASSERT_GE(p[0], 128);
      ASSERT_TRUE(x >= 12 && x <= 371 && y >= 23 && y <= 176) << x << "," << y;
    }
  EXPECT_GT(covered, 300 * 120);
}

// Each case gives a frame rectangle and the image origin the canvas should record for it. The
// drawn size stays 190 by 100 in both cases.
TEST_F(ControlsBanner, DrawsAtHalfSizeRightAlignedInTheControl) {
  struct Case {
    PF_Rect frame;
    double left, top;
  };
  for (const Case c : {Case{{0, 0, 285, 100}, 95, -5}, Case{{10, 20, 300, 120}, 97.5, 15}}) {
    // The live handle count is taken before each draw, so any pixel copy the draw allocates must
    // be given back by the time it returns.
    const size_t handles = host->handles().Live();
    ASSERT_EQ(Draw(PF_EA_CONTROL, c.frame), PF_Err_NONE);
    EXPECT_EQ(event.evt_out_flags, PF_EO_HANDLED_EVENT);
    const hostsim::Canvas& canvas = *host->canvas();
    ASSERT_EQ(canvas.drawn().size(), 1u);
    const hostsim::DrawnImage& d = canvas.drawn()[0];
    EXPECT_DOUBLE_EQ(d.left, c.left);
    EXPECT_DOUBLE_EQ(d.top, c.top);
    EXPECT_DOUBLE_EQ(d.width, 190);
    EXPECT_DOUBLE_EQ(d.height, 100);
    EXPECT_EQ(d.alpha, 1.0f);
    EXPECT_TRUE(canvas.IsIdentity()) << "the half-size transform is undone";
    // Halving, then doubling back: every diagonal entry, zero elsewhere.
    ASSERT_EQ(canvas.transforms().size(), 2u);
    for (size_t t = 0; t < 2; ++t)
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
          EXPECT_EQ(canvas.transforms()[t].mat[row][col], row == col ? (t == 0 ? 0.5f : 2.0f) : 0.0f)
              << "transform " << t << " entry " << row << "," << col;
    // These checks run after every successful draw: no image left alive, no handle leaked, no
    // warning about disposing a locked handle, and every acquired suite released.
    EXPECT_EQ(canvas.images.Live(), 0u) << "the image is released";
    EXPECT_EQ(host->handles().Live(), handles) << "the pixel copy is given back";
    EXPECT_TRUE(host->warnings().empty()) << "the pixel copy is unlocked before it is disposed";
    EXPECT_EQ(host->suites().TotalOutstanding(), 0);
  }
  // The plate's grey shows in the middle of its left part; the canvas stays clear around it.
  const hostsim::Canvas& canvas = *host->canvas();
  // After the loop the canvas holds the second case's drawing, whose origin is (97.5, 15). The
  // offsets land inside the plate, where the grey is 138 and opaque, and in a clear corner just
  // inside the image. The point (5, 5) lies outside the image altogether.
  const std::uint8_t* plate = canvas.Pixel(97 + 15, 15 + 50);
  EXPECT_EQ(plate[3], 255);
  EXPECT_EQ(plate[0], 138);
  EXPECT_EQ(canvas.Pixel(97 + 3, 15 + 3)[3], 0);
  EXPECT_EQ(canvas.Pixel(5, 5)[3], 0);
}

TEST_F(ControlsBanner, TitleAreaDrawsNothingAndIsHandled) {
  ASSERT_EQ(Draw(PF_EA_PARAM_TITLE, {0, 0, 285, 100}), PF_Err_NONE);
  EXPECT_EQ(event.evt_out_flags, PF_EO_HANDLED_EVENT);
  EXPECT_TRUE(host->canvas()->drawn().empty());
}

// SetUp is rerun at the start of each pass, so each pass withdraws a single suite. Any missing
// suite must fail the draw with the error flag and message set, nothing drawn, the event
// unhandled, and no suite left acquired.
TEST_F(ControlsBanner, MissingSuitesReport516WithoutDrawing) {
  for (const char* suite : {"PF Effect Custom UI Suite", "DRAWBOT Draw Suite", "DRAWBOT Supplier Suite",
                            "DRAWBOT Surface Suite", "DRAWBOT Path Suite"}) {
    SetUp();
    host->suites().WithdrawAll(suite);
    EXPECT_EQ(Draw(PF_EA_CONTROL, {0, 0, 285, 100}), PF_Err_BAD_CALLBACK_PARAM) << suite;
    EXPECT_TRUE(out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) << suite;
    EXPECT_STREQ(out.return_msg, "Not able to acquire AEFX Suite.") << suite;
    EXPECT_EQ(event.evt_out_flags, PF_EO_NONE) << suite;
    EXPECT_TRUE(host->canvas()->drawn().empty()) << suite;
    EXPECT_EQ(host->suites().TotalOutstanding(), 0) << suite;
  }
}

// Each listed call fails in turn on a fresh setup, and host_new_handle is given a different fault
// value from the others. Whichever call fails, the draw must report an error and leave the event
// unhandled. It must also free the image and handles and release every suite it took.
TEST_F(ControlsBanner, AFailingDrawCallStillReleasesTheImageAndIsNotHandled) {
  for (const char* call : {"DrawImage", "Transform", "NewImageFromBuffer", "GetSurface", "PF_GetDrawingReference",
                           "host_new_handle"}) {
    SetUp();
    const size_t handles = host->handles().Live();
    host->faults().Fail(call, call == std::string("host_new_handle") ? 1 : A_Err_GENERIC);
    EXPECT_NE(Draw(PF_EA_CONTROL, {0, 0, 285, 100}), PF_Err_NONE) << call;
    EXPECT_EQ(event.evt_out_flags, PF_EO_NONE) << call;
    EXPECT_EQ(host->canvas()->images.Live(), 0u) << call;
    EXPECT_EQ(host->handles().Live(), handles) << call;
    EXPECT_TRUE(host->warnings().empty()) << call;
    EXPECT_EQ(host->suites().TotalOutstanding(), 0) << call;
  }
}

// This checks the host itself: disposing an unlocked handle records nothing, and disposing a
// locked one records a "still locked" warning. The final release balances the acquire, so the
// outstanding count goes back to zero.
TEST_F(ControlsBanner, TheHostRecordsAHandleDisposedWhileLocked) {
  const void* table = nullptr;
  ASSERT_EQ(host->suites().Acquire(kPFHandleSuite, PF_HandleSuite1::kVersion, &table), 0);
  const auto& suite = *static_cast<const PF_HandleSuite1*>(table);
  PF_Handle unlocked = suite.host_new_handle(8), locked = suite.host_new_handle(8);
  ASSERT_NE(suite.host_lock_handle(unlocked), nullptr);
  suite.host_unlock_handle(unlocked);
  suite.host_dispose_handle(unlocked);
  EXPECT_TRUE(host->warnings().empty());
  ASSERT_NE(suite.host_lock_handle(locked), nullptr);
  suite.host_dispose_handle(locked);
  ASSERT_EQ(host->warnings().size(), 1u);
  EXPECT_NE(host->warnings()[0].find("still locked"), std::string::npos) << host->warnings()[0];
  host->suites().Release(kPFHandleSuite, PF_HandleSuite1::kVersion);
}

// The first release matches the acquire and is silent. The second has no acquire left to match and
// must record a warning.
TEST_F(ControlsBanner, TheHostRecordsASuiteReleasedOnceTooOften) {
  const SPBasicSuite& basic = *host->suites().basic();
  const void* table = nullptr;
  ASSERT_EQ(basic.AcquireSuite(kPFHandleSuite, PF_HandleSuite1::kVersion, &table), 0);
  EXPECT_EQ(basic.ReleaseSuite(kPFHandleSuite, PF_HandleSuite1::kVersion), 0);
  EXPECT_TRUE(host->warnings().empty());
  basic.ReleaseSuite(kPFHandleSuite, PF_HandleSuite1::kVersion);
  ASSERT_EQ(host->warnings().size(), 1u);
  EXPECT_NE(host->warnings()[0].find("released once too often"), std::string::npos) << host->warnings()[0];
}

// When the host fails to take a suite back, the image has still been drawn. The draw must still
// return the release error and leave the event unhandled.
TEST_F(ControlsBanner, ASuiteTheHostFailsToTakeBackLeavesTheEventUnhandled) {
  host->faults().Fail("ReleaseSuite", A_Err_GENERIC);
  EXPECT_EQ(Draw(PF_EA_CONTROL, {0, 0, 285, 100}), A_Err_GENERIC);
  EXPECT_EQ(host->canvas()->drawn().size(), 1u) << "the drawing itself went through";
  EXPECT_EQ(event.evt_out_flags, PF_EO_NONE);
}

}  // namespace
