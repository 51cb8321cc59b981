// Counts what the effect's library gets from the system and gives back, by pointing its imports
// at counting wrappers as soon as it is loaded: device contexts (GetDC, ReleaseDC) and GL contexts
// (wglCreateContext, the core contexts made through wglCreateContextAttribsARB, wglDeleteContext).
#include <windows.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>

#include "tests/platform/windows/import_table.h"
#include "tests/platform/probe.h"

namespace {

std::atomic<long> gDCsGot{0}, gDCsReleased{0}, gContextsMade{0}, gContextsDeleted{0};

HDC WINAPI CountingGetDC(HWND window) {
  static const auto real = SystemFunction<HDC(WINAPI*)(HWND)>("user32.dll", "GetDC");
  HDC dc = real(window);
  if (dc) ++gDCsGot;
  return dc;
}

int WINAPI CountingReleaseDC(HWND window, HDC dc) {
  static const auto real = SystemFunction<int(WINAPI*)(HWND, HDC)>("user32.dll", "ReleaseDC");
  const int released = real(window, dc);
  if (released) ++gDCsReleased;
  return released;
}

HGLRC WINAPI CountingCreateContext(HDC dc) {
  static const auto real = SystemFunction<HGLRC(WINAPI*)(HDC)>("opengl32.dll", "wglCreateContext");
  HGLRC context = real(dc);
  if (context) ++gContextsMade;
  return context;
}

BOOL WINAPI CountingDeleteContext(HGLRC context) {
  static const auto real = SystemFunction<BOOL(WINAPI*)(HGLRC)>("opengl32.dll", "wglDeleteContext");
  const BOOL deleted = real(context);
  if (deleted) ++gContextsDeleted;
  return deleted;
}

using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);
std::atomic<CreateContextAttribs> gRealCreateContextAttribs{nullptr};

HGLRC WINAPI CountingCreateContextAttribs(HDC dc, HGLRC share, const int* attributes) {
  HGLRC context = gRealCreateContextAttribs.load()(dc, share, attributes);
  if (context) ++gContextsMade;
  return context;
}

PROC WINAPI CountingGetProcAddress(LPCSTR name) {
  static const auto real = SystemFunction<PROC(WINAPI*)(LPCSTR)>("opengl32.dll", "wglGetProcAddress");
  PROC found = real(name);
  if (!found || std::strcmp(name, "wglCreateContextAttribsARB") != 0) return found;
  gRealCreateContextAttribs = reinterpret_cast<CreateContextAttribs>(reinterpret_cast<void*>(found));
  return reinterpret_cast<PROC>(reinterpret_cast<void*>(&CountingCreateContextAttribs));
}

void PointImportsAtWrappers(HMODULE module) {
  PointImportsAt(module, {
                             {"GetDC", reinterpret_cast<void*>(&CountingGetDC)},
                             {"ReleaseDC", reinterpret_cast<void*>(&CountingReleaseDC)},
                             {"wglCreateContext", reinterpret_cast<void*>(&CountingCreateContext)},
                             {"wglDeleteContext", reinterpret_cast<void*>(&CountingDeleteContext)},
                             {"wglGetProcAddress", reinterpret_cast<void*>(&CountingGetProcAddress)},
                         });
}

std::wstring EffectFileName() {
  std::string path = NUMBRELL_EFFECT_PATH;
  if (const auto slash = path.find_last_of("/\\"); slash != std::string::npos) path.erase(0, slash + 1);
  return std::wstring(path.begin(), path.end());
}

// The loader's notice of a library just mapped, before any of its code has run.
struct CountedString {
  USHORT bytes, capacity;
  const wchar_t* text;
};
struct LoadedLibrary {
  ULONG flags;
  const CountedString* fullName;
  const CountedString* baseName;
  void* base;
  ULONG size;
};
constexpr ULONG kLibraryLoaded = 1;
using LoadNotice = VOID(CALLBACK*)(ULONG reason, const LoadedLibrary* library, void* context);
using RegisterLoadNotice = LONG(NTAPI*)(ULONG flags, LoadNotice notice, void* context, void** cookie);

VOID CALLBACK OnLibraryLoaded(ULONG reason, const LoadedLibrary* library, void*) {
  static const std::wstring effect = EffectFileName();
  if (reason != kLibraryLoaded || !library->baseName) return;
  const std::wstring name(library->baseName->text, library->baseName->bytes / sizeof(wchar_t));
  if (_wcsicmp(name.c_str(), effect.c_str()) == 0) PointImportsAtWrappers(static_cast<HMODULE>(library->base));
}

}  // namespace

bool CountEffectSystemObjects(SystemObjectCounts* counts) {
  static std::once_flag started;
  std::call_once(started, [] {
    const auto registerNotice = SystemFunction<RegisterLoadNotice>("ntdll.dll", "LdrRegisterDllNotification");
    void* cookie = nullptr;
    if (registerNotice) registerNotice(0, &OnLibraryLoaded, nullptr, &cookie);
    // Loaded already (a thread that rendered holds it): count from now on.
    if (HMODULE loaded = GetModuleHandleW(EffectFileName().c_str())) PointImportsAtWrappers(loaded);
  });
  *counts = {gDCsGot, gDCsReleased, gContextsMade, gContextsDeleted};
  return true;
}
