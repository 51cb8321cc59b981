#include "tests/platform/comma_locale.h"

#include <clocale>

// The C runtime has German's numbers (decimal point ",", thousands separator ".") by the
// language's name.
bool SetCommaNumericLocale() { return std::setlocale(LC_NUMERIC, "German") != nullptr; }
