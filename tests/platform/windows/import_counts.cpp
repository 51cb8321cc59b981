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

// Running totals for CountEffectSystemObjects, atomic so a wrapper on any thread can add to them
// without a lock; they start at zero and are never reset, so a test compares snapshots.
std::atomic<long> gDCsGot{0}, gDCsReleased{0}, gContextsMade{0}, gContextsDeleted{0};

HDC WINAPI CountingGetDC(HWND window) {
  // The real function is looked up once, on first call, and only a non-null device context is
  // counted.
  static const auto real = SystemFunction<HDC(WINAPI*)(HWND)>("user32.dll", "GetDC");
  HDC dc = real(window);
  if (dc) ++gDCsGot;
  return dc;
}

int WINAPI CountingReleaseDC(HWND window, HDC dc) {
  static const auto real = SystemFunction<int(WINAPI*)(HWND, HDC)>("user32.dll", "ReleaseDC");
  const int released = real(window, dc);
  // ReleaseDC returns zero when nothing was released, so a failed release is not counted.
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
  // A failed delete is not counted, so made minus deleted is the contexts still alive.
  if (deleted) ++gContextsDeleted;
  return deleted;
}

using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);
// Set by CountingGetProcAddress before it hands out CountingCreateContextAttribs, so the wrapper
// never runs while this is null.
std::atomic<CreateContextAttribs> gRealCreateContextAttribs{nullptr};

HGLRC WINAPI CountingCreateContextAttribs(HDC dc, HGLRC share, const int* attributes) {
  HGLRC context = gRealCreateContextAttribs.load()(dc, share, attributes);
  if (context) ++gContextsMade;
  return context;
}

PROC WINAPI CountingGetProcAddress(LPCSTR name) {
  static const auto real = SystemFunction<PROC(WINAPI*)(LPCSTR)>("opengl32.dll", "wglGetProcAddress");
  PROC found = real(name);
  // wglCreateContextAttribsARB is found at run time through wglGetProcAddress rather than
  // imported, so no import slot exists for it; the lookup is intercepted instead and the counting
  // wrapper returned in its place, while any other name or a failed lookup passes through
  // unchanged.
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

}  // namespace

bool CountEffectSystemObjects(SystemObjectCounts* counts) {
  static std::once_flag started;
  std::call_once(started, [] {
    // call_once keeps repeated calls from registering a second loader notice; the effect is
    // pointed at the wrappers now if loaded and again on each later load.
    PointEffectImportsOnEveryLoad(&PointImportsAtWrappers);
  });
  *counts = {gDCsGot, gDCsReleased, gContextsMade, gContextsDeleted};
  return true;
}
