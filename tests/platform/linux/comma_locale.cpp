#include "tests/platform/comma_locale.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tests/scoped_env.h"
#include "tests/temp_path.h"

// Needs no such locale installed: glibc's compiled numeric category is written to a folder that
// LOCPATH names while it is loaded. glibc keeps what it has loaded, so the folder goes at once.
bool SetCommaNumericLocale() {
  namespace fs = std::filesystem;
  const fs::path dir = ProcessTempPath("locale");
  fs::create_directories(dir / "comma");
  // LC_NUMERIC for decimal point "," and thousands separator "." (grouping 3;3).
  static const unsigned char kNumeric[] = {
      0x14, 0x11, 0x03, 0x20, 0x06, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00, 0x24, 0x00,
      0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x2e, 0x00,
      0x03, 0x03, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x2e, 0x00, 0x00, 0x00, 0x55, 0x54, 0x46, 0x2d, 0x38, 0x00};
  std::ofstream(dir / "comma" / "LC_NUMERIC", std::ios::binary)
      .write(reinterpret_cast<const char*>(kNumeric), sizeof kNumeric);
  bool set = false;
  {
    const ScopedEnv locpath("LOCPATH", dir.string().c_str());
    set = std::setlocale(LC_NUMERIC, "comma") != nullptr;
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return set;
}
