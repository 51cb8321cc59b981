// The effect library's entry point on Windows, around the C runtime's, and the TLS indexes that code
// linked into the library takes: the threads runtime (winpthreads, linked in statically) takes one
// on first use and has no TlsFree, which would lose one of the process's 1,088 slots at every load
// and unload. Linked into the library alone, not into programs that use the effect's code.
#include <windows.h>

#include <atomic>

#include "render/platform/windows/library_unloading.h"

extern "C" BOOL WINAPI DllMainCRTStartup(HANDLE library, DWORD reason, LPVOID reserved);

namespace {

constexpr int kMostTlsIndexes = 16;
std::atomic<DWORD> gTlsIndexes[kMostTlsIndexes];
std::atomic<int> gTlsIndexCount{0};

// No static, no lock: the threads runtime calls this while it sets itself up.
DWORD WINAPI RecordedTlsAlloc() {
  const auto system = reinterpret_cast<DWORD(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "TlsAlloc")));
  const DWORD index = system();
  if (index == TLS_OUT_OF_INDEXES) return index;
  const int slot = gTlsIndexCount++;
  if (slot < kMostTlsIndexes) gTlsIndexes[slot] = index;
  return index;
}

void FreeRecordedTlsIndexes() {
  const int count = gTlsIndexCount.exchange(0);
  for (int i = 0; i < count && i < kMostTlsIndexes; ++i) TlsFree(gTlsIndexes[i]);
}

}  // namespace

// The import slot through which the library's code calls TlsAlloc: defined here, it takes the place
// of the system library's, for the code linked into the library alone.
extern "C" DWORD(WINAPI* const gImportedTlsAlloc)() __asm__("__imp_TlsAlloc");
extern "C" DWORD(WINAPI* const gImportedTlsAlloc)() = &RecordedTlsAlloc;

// The library's entry point (linked with --entry). At process exit (detach with a reserved
// argument) other threads have been stopped wherever they were, holding whatever locks they held:
// nothing of the library runs, its static destructors included. At unload the C runtime destroys
// the static objects; the TLS indexes are freed once the runtime has finished with them (the
// loader has run the threads runtime's own detach callback before this entry).
extern "C" BOOL WINAPI NumbrellLibraryEntry(HINSTANCE library, DWORD reason, LPVOID reserved) {
  if (reason != DLL_PROCESS_DETACH) return DllMainCRTStartup(library, reason, reserved);
  if (reserved) return TRUE;
  MarkLibraryUnloading();
  const BOOL result = DllMainCRTStartup(library, reason, reserved);
  FreeRecordedTlsIndexes();
  return result;
}
