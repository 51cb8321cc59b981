// The host's allocator settings at work: the GL driver makes and zeroes every target anew each
// frame, and with freed memory handed back to the system each 1080p frame took some 16,000 page
// faults (half its time in the kernel). With the settings, a frame after the first reuses what the
// last one freed. A count of faults, not a time, so it holds on a busy machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "hostsim/platform/process_allocator.h"
#include "hostsim/scene/scene.h"
#include "tests/platform/probe.h"

namespace {

TEST(ProcessAllocator, FramesAfterTheFirstTakeAlmostNoPageFaults) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator takes the place of the C library's and its settings";
#endif
  hostsim::SetUpProcessAllocator();
  hostsim::Host host;
  const std::string examples = (std::filesystem::path(NUMBRELL_SOURCE_DIR) / "examples").string();
  const hostsim::Scene scene = hostsim::LoadSceneText(host, R"({
    "composition": {"width": 1920, "height": 1080, "frameRate": 30, "duration": 3},
    "texture": "numbrell_texture.png",
    "parameters": {"Mode": "Numbers", "Integer Columns": 7, "Decimal Columns": 2, "Position": [160, 540]},
    "keyframes": {"Number": [{"frame": 0, "value": 0}, {"frame": 75, "value": 1234567.89}]}})",
                                                      "s.json", examples);
  const auto render = [&](int frame) {
    hostsim::FrameRequest request;
    request.frame = frame;
    request.bpc = 8;
    const hostsim::FrameResult r = host.RenderFrame(*scene.instance, request);
    ASSERT_EQ(r.renderErr, PF_Err_NONE);
    ASSERT_TRUE(r.output);
  };
  // The thread's context and programs come with the first frame; the allocator has seen a whole
  // frame's memory after the second.
  render(30);
  render(31);
  // Now and then a frame still touches fresh memory: the driver frees a frame's textures on its own
  // threads, so when the next frame's blocks are asked for depends on timing, and a block may fit
  // no hole (a few thousand faults, once). On a busy machine that came to 4 of the 7 frames after
  // the warm-up, and to at most 5 of the 19 that follow; without the settings every frame takes
  // over 16,000. So the median of 19 frames.
  constexpr int kFrames = 19;
  std::vector<long> faults;
  for (int frame = 32; frame < 32 + kFrames; ++frame) {
    const long before = PageFaults();
    render(frame);
    faults.push_back(PageFaults() - before);
  }
  std::vector<long> sorted = faults;
  std::nth_element(sorted.begin(), sorted.begin() + kFrames / 2, sorted.end());
  EXPECT_LT(sorted[kFrames / 2], 100) << "page faults of the median frame; each frame's: "
                                      << testing::PrintToString(faults);
}

}  // namespace
