// A sheet of every frame's thumbnail.
#pragma once

#include "hostsim/world.h"

namespace numbrell_cli {

// A copy of the world scaled down (box filter, whole-pixel steps) to fit maxWidth x maxHeight,
// 8 bits per channel; at least one pixel each way, whatever the frame's aspect ratio.
hostsim::World Thumbnail(const PF_EffectWorld& world, int maxWidth, int maxHeight);

// Thumbnails in rows, left to right, on a dark grey sheet; a frame never placed leaves its cell
// grey. The layout is fixed up front from the frame count and size, and thumbnails shrink as the
// count grows, so the sheet's memory does not grow with the number of frames.
class ContactSheet {
 public:
  static constexpr int kGap = 4;
  static constexpr int kLargestThumbnail = 240;
  static constexpr long long kSheetPixelBudget = 2048LL * 2048;

  ContactSheet(int frames, int frameWidth, int frameHeight);

  // Draws frame `index` into its cell over the sheet's grey. Cells do not overlap, so frames may
  // be placed from several threads at once.
  void Place(int index, const PF_EffectWorld& frame);

  const hostsim::World& sheet() const { return sheet_; }
  int columns() const { return columns_; }
  int cellWidth() const { return cellWidth_; }
  int cellHeight() const { return cellHeight_; }
  // The top-left pixel of frame `index`'s cell.
  int CellLeft(int index) const { return gap_ + index % columns_ * (cellWidth_ + gap_); }
  int CellTop(int index) const { return gap_ + index / columns_ * (cellHeight_ + gap_); }
  int gap() const { return gap_; }

 private:
  int frames_ = 1, thumbnailBox_ = kLargestThumbnail, gap_ = kGap;
  int cellWidth_ = 1, cellHeight_ = 1, columns_ = 1;
  hostsim::World sheet_;
};

}  // namespace numbrell_cli
