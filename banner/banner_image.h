// The banner picture of the effect controls: 380 x 200 pixels, rows top first, four bytes per
// pixel in the order blue, green, red, alpha, straight alpha (Drawbot pixel layout 6).
#pragma once

#include <array>
#include <cstdint>

constexpr int kBannerWidth = 380;
constexpr int kBannerHeight = 200;
constexpr int kBannerRowBytes = kBannerWidth * 4;
constexpr int kBannerBytes = kBannerRowBytes * kBannerHeight;

extern const std::array<std::uint8_t, kBannerBytes> BannerImage;
