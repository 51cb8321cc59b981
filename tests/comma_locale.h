// Puts the process in a numeric locale whose decimal point is a comma, for one scope, without
// needing such a locale installed: the test writes the C library's compiled numeric category.
#pragma once

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scoped_env.h"
#include "temp_path.h"

class ScopedCommaLocale {
 public:
  ScopedCommaLocale() : dir_(MakeDir()), locpath_("LOCPATH", dir_.c_str()) {
    std::filesystem::create_directories(dir_ + "/comma");
    // glibc's LC_NUMERIC file for decimal point "," and thousands separator "." (grouping 3;3).
    static const unsigned char kNumeric[] = {
        0x14, 0x11, 0x03, 0x20, 0x06, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00, 0x24, 0x00,
        0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x2e, 0x00,
        0x03, 0x03, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x2e, 0x00, 0x00, 0x00, 0x55, 0x54, 0x46, 0x2d, 0x38, 0x00};
    std::ofstream(dir_ + "/comma/LC_NUMERIC", std::ios::binary)
        .write(reinterpret_cast<const char*>(kNumeric), sizeof kNumeric);
    if (const char* old = std::setlocale(LC_NUMERIC, nullptr)) old_ = old;
    active_ = std::setlocale(LC_NUMERIC, "comma") != nullptr;
  }
  ~ScopedCommaLocale() {
    std::setlocale(LC_NUMERIC, old_.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ScopedCommaLocale(const ScopedCommaLocale&) = delete;
  ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

  // False where the C library does not take the file (not glibc).
  bool active() const { return active_; }

 private:
  static std::string MakeDir() {
    return ProcessTempPath("locale").string();
  }
  std::string dir_;
  ScopedEnv locpath_;
  std::string old_ = "C";
  bool active_ = false;
};
