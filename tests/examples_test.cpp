// The example scenes show what they say they show.
#include <gtest/gtest.h>

#include <string>

#include "hostsim/host.h"
#include "hostsim/scene/scene.h"

namespace {

const std::string kExamples = std::string(NUMBRELL_SOURCE_DIR) + "/examples";

// Pixels whose alpha differs by more than a tenth between two frames of one size.
int DifferingPixels(const hostsim::World& a, const hostsim::World& b) {
  int n = 0;
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < a->width; ++x) n += std::abs(a.Pixel(x, y).alpha - b.Pixel(x, y).alpha) > 0.1f;
  return n;
}

TEST(Examples, TheTextExampleShowsEveryCharacterOfItsKeys) {
  // Each key is shown settled (the first at the first frame, the last at the last); a character
  // the effect cannot show leaves its column blank, so blanking it by hand changes nothing.
  hostsim::Host host;
  hostsim::Scene scene = hostsim::LoadScene(host, kExamples + "/text.json");
  auto& markers = scene.layer->markers;
  ASSERT_EQ(markers.size(), 2u);
  hostsim::FrameRequest request;
  request.downsampleX = request.downsampleY = {1, 4};
  for (size_t key = 0; key < markers.size(); ++key) {
    request.frame = key == 0 ? scene.firstFrame : scene.lastFrame;
    const hostsim::FrameResult shown = host.RenderFrame(*scene.instance, request);
    ASSERT_EQ(shown.renderErr, 0);
    ASSERT_TRUE(shown.output);
    const std::u16string text = markers[key].comment;
    for (size_t i = 0; i < text.size(); ++i) {
      SCOPED_TRACE("key " + std::to_string(key) + ", character " + std::to_string(i));
      markers[key].comment[i] = u' ';
      const hostsim::FrameResult blanked = host.RenderFrame(*scene.instance, request);
      markers[key].comment = text;
      ASSERT_TRUE(blanked.output);
      EXPECT_GT(DifferingPixels(shown.output, blanked.output), 10) << "the character does not show";
    }
  }
}

}  // namespace
