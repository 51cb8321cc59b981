// A numeric locale whose decimal point is a comma, for one scope, as each system finds one
// (tests/platform/<system>/comma_locale.cpp).
#pragma once

#include <clocale>
#include <cstring>
#include <string>

// Makes the C library's numeric category one whose decimal point is a comma; false where the
// library refused it.
bool SetCommaNumericLocale();

class ScopedCommaLocale {
 public:
  ScopedCommaLocale() {
    if (const char* old = std::setlocale(LC_NUMERIC, nullptr)) old_ = old;
    active_ = SetCommaNumericLocale() && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
  }
  ~ScopedCommaLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
  ScopedCommaLocale(const ScopedCommaLocale&) = delete;
  ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

  // Whether the decimal point is now a comma.
  bool active() const { return active_; }

 private:
  std::string old_ = "C";
  bool active_ = false;
};
