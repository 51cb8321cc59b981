// Points a library's imports at stand-ins, so that a test sees or changes what the code in it asks
// of the system. Windows only.
#pragma once

#include <windows.h>

#include <initializer_list>

// A system function and the one to call in its place.
struct ImportStandIn {
  const char* name;
  void* function;
};

// Points every import of the module by those names, from whichever library, at the stand-ins.
void PointImportsAt(HMODULE module, std::initializer_list<ImportStandIn> standIns);

// Calls `point` with the effect library (the file NUMBRELL_EFFECT_PATH names) now if it is loaded,
// and on each later load of it before any of its code runs, through the loader's notice of a
// library just mapped.
void PointEffectImportsOnEveryLoad(void (*point)(HMODULE));

// The system's own function, found by name in a library already loaded.
template <typename F>
F SystemFunction(const char* library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(library), name)));
}
