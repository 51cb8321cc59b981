// The contact sheet: thumbnails of every aspect ratio, and a sheet whose size does not grow
// with the number of frames.
#include <gtest/gtest.h>

#include <string>

#include "cli/contact_sheet.h"

namespace {

using hostsim::World;

// A frame whose left half is opaque red and right half opaque blue.
World TwoColourFrame(int width, int height) {
  World w(width, height, PF_PixelFormat_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      hostsim::WritePixel(*w, x, y, x < width / 2 ? PF_PixelFloat{1, 1, 0, 0} : PF_PixelFloat{1, 0, 0, 1});
  return w;
}

struct FrameSize {
  int width, height;
};
// Very wide, very tall, tiny and ordinary frames.
const FrameSize kSizes[] = {{16400, 64}, {3000, 10}, {10, 3000}, {4, 30000}, {4, 4}, {1920, 1080}, {241, 239}};

TEST(Thumbnail, FitsTheBoxAndShowsOnlyTheFramesPixelsForEveryAspectRatio) {
  for (const FrameSize& f : kSizes) {
    SCOPED_TRACE(std::to_string(f.width) + " x " + std::to_string(f.height));
    const World frame = TwoColourFrame(f.width, f.height);
    const World t = numbrell_cli::Thumbnail(*frame, 240, 240);
    ASSERT_TRUE(t);
    EXPECT_GE(t->width, 1);
    EXPECT_GE(t->height, 1);
    EXPECT_LE(t->width, 240);
    EXPECT_LE(t->height, 240);
    EXPECT_LE(t->width, f.width);
    EXPECT_LE(t->height, f.height);
    // Every frame pixel is opaque, so a thumbnail pixel that is not read a pixel from outside.
    for (int y = 0; y < t->height; ++y)
      for (int x = 0; x < t->width; ++x) ASSERT_FLOAT_EQ(t.Pixel(x, y).alpha, 1.f) << x << "," << y;
    if (t->width >= 4) {
      EXPECT_FLOAT_EQ(t.Pixel(0, 0).red, 1.f) << "left stays left";
      EXPECT_FLOAT_EQ(t.Pixel(t->width - 1, t->height - 1).blue, 1.f) << "right stays right";
    }
  }
}

TEST(ContactSheet, ColumnsNeverOutnumberTheFrames) {
  for (const FrameSize& f : kSizes) {
    for (int frames : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(f.width) + " x " + std::to_string(f.height) + ", " + std::to_string(frames) + " frames");
      const numbrell_cli::ContactSheet sheet(frames, f.width, f.height);
      EXPECT_LE(sheet.columns(), frames);
      EXPECT_LE(sheet.sheet()->width, frames * (sheet.cellWidth() + sheet.gap()) + sheet.gap());
      EXPECT_LE(sheet.cellWidth(), 240);
      EXPECT_LE(sheet.cellHeight(), 240);
    }
  }
}

TEST(ContactSheet, ItsSizeIsBoundedWhateverTheFrameCount) {
  for (int frames : {90, 2000, 432000}) {
    SCOPED_TRACE(frames);
    const numbrell_cli::ContactSheet sheet(frames, 240, 135);
    const long long pixels = static_cast<long long>(sheet.sheet()->width) * sheet.sheet()->height;
    EXPECT_LE(pixels, 2 * numbrell_cli::ContactSheet::kSheetPixelBudget);
    // Every frame still has a cell of its own, inside the sheet.
    EXPECT_LE(sheet.CellLeft(frames - 1) + sheet.cellWidth(), sheet.sheet()->width);
    EXPECT_LE(sheet.CellTop(frames - 1) + sheet.cellHeight(), sheet.sheet()->height);
  }
  const numbrell_cli::ContactSheet few(90, 240, 135);
  EXPECT_EQ(few.cellWidth(), 240) << "a short run keeps full-size thumbnails";
  EXPECT_EQ(few.cellHeight(), 135);
}

TEST(ContactSheet, EachFrameLandsInItsOwnCellOverGrey) {
  numbrell_cli::ContactSheet sheet(5, 64, 32);
  const World red = TwoColourFrame(64, 32);
  World clear(64, 32, PF_PixelFormat_ARGB32);
  sheet.Place(0, *red);
  sheet.Place(3, *clear);
  const World& s = sheet.sheet();
  const PF_PixelFloat first = s.Pixel(sheet.CellLeft(0), sheet.CellTop(0));
  EXPECT_FLOAT_EQ(first.red, 1.f);
  const PF_PixelFloat fourth = s.Pixel(sheet.CellLeft(3) + 1, sheet.CellTop(3) + 1);
  EXPECT_NEAR(fourth.red, 0.2f, 1.f / 255) << "a clear frame shows the sheet's grey";
  EXPECT_FLOAT_EQ(fourth.alpha, 1.f);
  const PF_PixelFloat gap = s.Pixel(sheet.CellLeft(0) - 1, sheet.CellTop(0));
  EXPECT_NEAR(gap.red, 0.2f, 1.f / 255);
}

}  // namespace
