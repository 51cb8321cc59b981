// Why the library's static objects are being destroyed. At unload (FreeLibrary, dlclose) every
// thread that used the library has ended, and what it made is given back. At process exit other
// threads have been stopped anywhere (Windows) or still run (Linux), any of them may hold a lock,
// and nothing is to be done: the system takes everything back.
#pragma once

// True from the moment the library starts being unloaded; false at process exit. For static
// destructors. Each system learns it its own way: on Linux a finaliser of the library's, on Windows
// the library's entry point (render/platform/windows/library_unloading.h).
bool LibraryUnloading();
