// Records the pages the effect opens by pointing its ShellExecuteA import at a recorder for the
// recorder's life (tests/platform/windows/import_table.h): nothing is opened, and no setting of the
// system is touched.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>

#include "tests/platform/page_recorder.h"
#include "tests/platform/windows/import_table.h"

namespace {

std::mutex gMutex;
std::vector<std::string> gPages;

std::string Text(const char* text) { return text ? '"' + std::string(text) + '"' : "null"; }

// The address alone when the call is the one a web page needs (no window, "open", no parameters
// or folder, a normal window); the whole call otherwise, so that a test shows what differs.
HINSTANCE WINAPI RecordShellExecute(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                    INT show) {
  const bool asAPage = !window && verb && std::strcmp(verb, "open") == 0 && file && !parameters && !directory &&
                       show == SW_SHOWNORMAL;
  const std::string call = asAPage ? std::string(file)
                                   : "ShellExecuteA(" + std::string(window ? "a window" : "null") + ", " + Text(verb) +
                                         ", " + Text(file) + ", " + Text(parameters) + ", " + Text(directory) + ", " +
                                         std::to_string(show) + ")";
  const std::lock_guard<std::mutex> lock(gMutex);
  gPages.push_back(call);
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));  // above 32: done
}

HMODULE LoadedEffect() {
  std::string path = NUMBRELL_EFFECT_PATH;
  if (const auto slash = path.find_last_of("/\\"); slash != std::string::npos) path.erase(0, slash + 1);
  return GetModuleHandleA(path.c_str());
}

}  // namespace

PageRecorder::PageRecorder() {
  {
    const std::lock_guard<std::mutex> lock(gMutex);
    gPages.clear();
  }
  if (HMODULE effect = LoadedEffect())
    PointImportsAt(effect, {{"ShellExecuteA", reinterpret_cast<void*>(&RecordShellExecute)}});
}

PageRecorder::~PageRecorder() {
  const auto real = SystemFunction<void*>("shell32.dll", "ShellExecuteA");
  if (HMODULE effect = LoadedEffect(); effect && real) PointImportsAt(effect, {{"ShellExecuteA", real}});
}

std::vector<std::string> PageRecorder::Opened(const hostsim::Host&) const {
  const std::lock_guard<std::mutex> lock(gMutex);
  return gPages;
}
