// The shuffle behind shuffled character strips and the random column order: a standard 32-bit
// Mersenne Twister and a drawing rule of our own, so a seed gives the same order on every machine
// (library shuffles and distributions differ between standard libraries).
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

// A uniform draw in 0 .. m − 1 by rejecting the generator's outputs from the incomplete top block.
std::uint32_t DrawBelow(std::mt19937& generator, std::uint32_t m);

// For k = 1 .. n − 1: m = DrawBelow(k + 1), and entries k and m swap when they differ.
template <class T>
void SeededShuffle(std::vector<T>& items, std::uint32_t seed) {
  std::mt19937 generator(seed);
  for (std::size_t k = 1; k < items.size(); ++k) {
    const std::size_t m = DrawBelow(generator, static_cast<std::uint32_t>(k + 1));
    if (m != k) std::swap(items[k], items[m]);
  }
}
