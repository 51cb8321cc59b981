#include "animation/shown_number.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace {

// 10^0 .. 10^18, every power of ten an int64 holds.
constexpr auto kPowers = [] {
  std::array<std::int64_t, 19> powers{1};
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 10;
  return powers;
}();
std::int64_t Power(int exponent) { return kPowers[static_cast<std::size_t>(exponent)]; }

constexpr int kDecimals = 5;
constexpr double kUnitsPerWhole = 100000.0;
constexpr double kTwoTo53 = 9007199254740992.0;
// Below 2^63, with room for the carry of a rounded fraction.
constexpr double kWholeLimit = 9.2e18;

// The part of a count at 10^-decimals that the 10^-5 units make, truncated toward zero.
std::int64_t FractionCount(const ShownNumber& n, int decimals) { return n.units / Power(kDecimals - decimals); }

}  // namespace

ShownNumber ShowNumber(double value) {
  ShownNumber n;
  n.value = value;
  const double whole = std::trunc(value);
  if (!(std::fabs(whole) < kWholeLimit)) {
    n.exact = false;
    return n;
  }
  n.whole = static_cast<std::int64_t>(whole);
  // value − whole is exact, so only the rounding to five decimals happens here.
  long long units = std::llround((value - whole) * kUnitsPerWhole);
  if (units == 100000 || units == -100000) {
    n.whole += units / 100000;
    units = 0;
  }
  n.units = static_cast<std::int32_t>(units);
  return n;
}

double RoundToShownDecimals(double value) {
  const double scaled = value * kUnitsPerWhole;
  if (std::fabs(scaled) < kTwoTo53) return std::round(scaled) / kUnitsPerWhole;
  // Past 2^53 the scaled product no longer holds the value's own digits.
  const ShownNumber n = ShowNumber(value);
  if (!n.exact) return value;
  return static_cast<double>(n.whole) + static_cast<double>(n.units) / kUnitsPerWhole;
}

double Count(const ShownNumber& n, int place) {
  if (!n.exact)
    return place >= 0 ? std::trunc(n.value / std::pow(10.0, place)) : std::trunc(n.value * std::pow(10.0, -place));
  if (place > 18) return 0.0;
  if (place >= 0) return static_cast<double>(n.whole / Power(place));
  if (place < -kDecimals)
    return (static_cast<double>(n.whole) * kUnitsPerWhole + n.units) * std::pow(10.0, -place - kDecimals);
  return static_cast<double>(n.whole) * std::pow(10.0, -place) + static_cast<double>(FractionCount(n, -place));
}

std::int32_t LastDigit(const ShownNumber& n, int place) {
  if (!n.exact) {
    const double digit = std::fmod(Count(n, place), 10.0);
    return std::isfinite(digit) ? static_cast<std::int32_t>(digit) : 0;
  }
  if (place > 18) return 0;
  if (place >= 0) return static_cast<std::int32_t>(n.whole / Power(place) % 10);
  if (place < -kDecimals) return 0;  // the value shows no digit there
  // The whole part adds a multiple of ten; whole and units share their sign.
  return static_cast<std::int32_t>(FractionCount(n, -place) % 10);
}

double CountDifference(const ShownNumber& from, const ShownNumber& to, int place) {
  if (!from.exact || !to.exact || place < -kDecimals) return Count(to, place) - Count(from, place);
  if (place > 18) return 0.0;
  // Both whole parts are doubles already, so their difference is rounded once, and exact when small.
  const double wholes = static_cast<double>(to.whole) - static_cast<double>(from.whole);
  if (place == 0) return wholes;
  if (place > 0) return static_cast<double>(to.whole / Power(place) - from.whole / Power(place));
  return wholes * std::pow(10.0, -place) + static_cast<double>(FractionCount(to, -place) - FractionCount(from, -place));
}
