/*
 * Draws uniform values below a bound from a Mersenne Twister, the same on every standard library.
 */
#include "animation/seeded_shuffle.h"

std::uint32_t DrawBelow(std::mt19937& generator, std::uint32_t m) {
  if (m <= 1) return 0;
  constexpr std::uint32_t kMax = 4294967295u;
  for (;;) {
    const std::uint32_t r = static_cast<std::uint32_t>(generator());
    if (r / m < kMax / m || kMax % m == m - 1) return r % m;
  }
}
