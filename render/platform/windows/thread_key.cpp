#include <windows.h>

#include <atomic>

#include "render/platform/thread_key.h"

namespace {

// Set while the slot is being freed at unload: the values it hands over then are not thread ends,
// and hold no reference to give back.
std::atomic<bool> gFreeingSlot{false};

HMODULE ThisLibrary() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisLibrary), &module);
  return module;
}

// Runs on a pool thread once the ended thread is wholly gone, its return through this library and
// the library's own thread-detach work included. The pool drops the reference only after this has
// returned, so the library may go then without code of its own still running.
VOID CALLBACK GiveBackReference(PTP_CALLBACK_INSTANCE instance, PVOID endedThread, PTP_WAIT wait, TP_WAIT_RESULT) {
  CloseHandle(static_cast<HANDLE>(endedThread));
  CloseThreadpoolWait(wait);
  FreeLibraryWhenCallbackReturns(instance, ThisLibrary());
}

// Has the reference given back once the calling thread has ended. Where that cannot be arranged
// the reference stays and the library with it: better than running code that is gone.
void GiveBackReferenceAfterThisThread() {
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE, FALSE, 0))
    return;
  PTP_WAIT wait = CreateThreadpoolWait(&GiveBackReference, self, nullptr);
  if (!wait) {
    CloseHandle(self);
    return;
  }
  SetThreadpoolWait(wait, self, nullptr);
}

VOID WINAPI AtFiberEnd(PVOID value) {
  ThreadGLStateEnded(value);
  if (gFreeingSlot) return;
  GiveBackReferenceAfterThisThread();
}

}  // namespace

ThreadKey CreateThreadKey() {
  const DWORD index = FlsAlloc(&AtFiberEnd);
  if (index == FLS_OUT_OF_INDEXES) return {};
  return {static_cast<unsigned long>(index), true};
}

void DeleteThreadKey(ThreadKey& key) {
  if (key.made) {
    gFreeingSlot = true;
    FlsFree(static_cast<DWORD>(key.id));
    gFreeingSlot = false;
  }
  key = {};
}

void* ThreadKeyValue(const ThreadKey& key) { return key.made ? FlsGetValue(static_cast<DWORD>(key.id)) : nullptr; }

bool SetThreadKeyValue(const ThreadKey& key, void* value) {
  return key.made && FlsSetValue(static_cast<DWORD>(key.id), value) != FALSE;
}

// The slot's own callback runs at the thread's end. A reference to the library, taken here and
// given back once that thread has gone, keeps the library loaded until then, as the C runtime's
// thread-exit calls do on Linux: a host that unloads while render threads live has the library
// go with the last of them.
bool CallAtThreadEnd(const ThreadKey& key, void*) {
  HMODULE held = nullptr;
  return key.made && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                        reinterpret_cast<LPCWSTR>(&AtFiberEnd), &held);
}
