#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include <string>

#include "hostsim/platform/windows/wide_path.h"
#include "tests/platform/probe.h"

bool LibraryLoaded(const char* path) {
  // By its file name, as Windows finds a loaded module (no reference is taken).
  std::string name = path;
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  return GetModuleHandleA(name.c_str()) != nullptr;
}

bool WindowsStayWithTheirThreads() { return true; }

// The system hands out the lowest free index of each.
FirstFreeThreadSlots FindFirstFreeThreadSlots() {
  const DWORD tls = TlsAlloc();
  if (tls != TLS_OUT_OF_INDEXES) TlsFree(tls);
  const DWORD fls = FlsAlloc(nullptr);
  if (fls != FLS_OUT_OF_INDEXES) FlsFree(fls);
  return {tls == TLS_OUT_OF_INDEXES ? -1L : static_cast<long>(tls), fls == FLS_OUT_OF_INDEXES ? -1L : static_cast<long>(fls)};
}

const void* CurrentGLContext() { return wglGetCurrentContext(); }

std::size_t LongestFileName(const std::string& folder) {
  wchar_t volume[MAX_PATH + 1] = {};
  DWORD most = 0;
  if (!GetVolumePathNameW(hostsim::WidePath(folder).c_str(), volume, MAX_PATH + 1) ||
      !GetVolumeInformationW(volume, nullptr, 0, nullptr, &most, nullptr, nullptr, 0) || most == 0)
    return 255;
  return most;
}

long PageFaults() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<long>(counters.PageFaultCount);
}
