#include <windows.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/platform/page_recorder.h"

namespace {

constexpr const char kHandlerKey[] = "https\\shell\\open\\command";

}  // namespace

PageRecorder::PageRecorder() {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  file_ = std::string(folder) + "numbrell_pages_" + std::to_string(GetCurrentProcessId()) + ".txt";
  DeleteFileA(file_.c_str());
  char value[1024] = {};
  DWORD size = sizeof value;
  hadPrevious_ = RegGetValueA(HKEY_CLASSES_ROOT, kHandlerKey, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) ==
                 ERROR_SUCCESS;
  if (hadPrevious_) previous_ = value;
  const std::string recorder = "cmd.exe /c echo %1>>\"" + file_ + "\"";
  RegSetKeyValueA(HKEY_CLASSES_ROOT, kHandlerKey, nullptr, REG_SZ, recorder.c_str(),
                  static_cast<DWORD>(recorder.size() + 1));
}

PageRecorder::~PageRecorder() {
  if (hadPrevious_)
    RegSetKeyValueA(HKEY_CLASSES_ROOT, kHandlerKey, nullptr, REG_SZ, previous_.c_str(),
                    static_cast<DWORD>(previous_.size() + 1));
  else
    RegDeleteKeyValueA(HKEY_CLASSES_ROOT, kHandlerKey, nullptr);
  DeleteFileA(file_.c_str());
}

std::vector<std::string> PageRecorder::Opened(const hostsim::Host&, std::size_t expected) const {
  std::vector<std::string> pages;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    pages.clear();
    std::ifstream file(file_);
    for (std::string line; std::getline(file, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      pages.push_back(line);
    }
    if (pages.size() >= expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < until);
  return pages;
}
