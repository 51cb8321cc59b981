// A number as the counter shows it: rounded to five decimals and split exactly into its whole part
// and its 10^-5 units. Counts of a place are then known digit for digit far past 2^53 (the largest
// Number times the largest multiplier is 10^18, whose last decimal place counts 10^23 units), where
// a count held in one double has long lost its last digit.
#pragma once

#include <cstdint>

struct ShownNumber {
  bool exact = true;       // the whole part fits 64 bits; otherwise only `value` is meaningful
  std::int64_t whole = 0;
  std::int32_t units = 0;  // 10^-5 units, in (−100000, 100000), with the sign of the whole part
  double value = 0.0;      // the number as given
};

ShownNumber ShowNumber(double value);

// The value rounded to five decimals, halves away from zero.
double RoundToShownDecimals(double value);

// The count of whole 10^place units (truncated toward zero): its last digit, signed like the count.
std::int32_t LastDigit(const ShownNumber& n, int place);

// count(to) − count(from) at a place, exact while it fits a double's 53 bits.
double CountDifference(const ShownNumber& from, const ShownNumber& to, int place);

// The count itself, as near as a double holds it.
double Count(const ShownNumber& n, int place);
