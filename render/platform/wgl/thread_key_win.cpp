/*
 * Backs the thread key with a fiber-local slot, whose callback hands each value to
 * ThreadGLStateEnded as its thread or fiber ends.
 */
#include <windows.h>

#include "render/platform/thread_key.h"

namespace {

VOID WINAPI AtFiberEnd(PVOID value) { ThreadGLStateEnded(value); }

}  // namespace

ThreadKey CreateThreadKey() {
  const DWORD index = FlsAlloc(&AtFiberEnd);
  // Without a free index the key stays empty, so reads give null and sets fail.
  if (index == FLS_OUT_OF_INDEXES) return {};
  return {static_cast<unsigned long>(index), true};
}

void DeleteThreadKey(ThreadKey& key) {
  if (key.made) FlsFree(static_cast<DWORD>(key.id));
  key = {};
}

void* ThreadKeyValue(const ThreadKey& key) { return key.made ? FlsGetValue(static_cast<DWORD>(key.id)) : nullptr; }

bool SetThreadKeyValue(const ThreadKey& key, void* value) {
  return key.made && FlsSetValue(static_cast<DWORD>(key.id), value) != FALSE;
}

// The slot's own callback already runs at the thread's end.
bool CallAtThreadEnd(const ThreadKey& key, void*) { return key.made; }
