// The pages' recorder on Windows changes nothing of the system: the handler of https addresses
// that a page opens with stays as it was, during the recorder's life and after.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "tests/platform/page_recorder.h"

namespace {

// The command the system runs for an https address; none where no handler is set.
std::optional<std::wstring> HttpsHandler() {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CLASSES_ROOT, L"https\\shell\\open\\command", nullptr, RRF_RT_REG_SZ, nullptr, nullptr,
                   &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CLASSES_ROOT, L"https\\shell\\open\\command", nullptr, RRF_RT_REG_SZ, nullptr, value.data(),
                   &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  value.resize(bytes / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return value;
}

TEST(PageRecorder, TouchesNoSystemSetting) {
  const std::optional<std::wstring> before = HttpsHandler();
  {
    const PageRecorder pages;
    EXPECT_EQ(HttpsHandler(), before) << "while recording";
  }
  EXPECT_EQ(HttpsHandler(), before) << "after recording";
}

}  // namespace
