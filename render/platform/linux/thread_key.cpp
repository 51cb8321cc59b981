#include <pthread.h>

#include "render/platform/thread_key.h"

// The C++ runtime's thread-exit registration, the one behind thread_local destructors. Unlike a
// pthread key destructor, which glibc reads and calls with nothing to stop the library being
// unmapped in between, each registration holds the library loaded until its call has returned.
extern "C" int __cxa_thread_atexit_impl(void (*func)(void*), void* obj, void* dso_symbol);
extern "C" void* __dso_handle;

namespace {

extern "C" void AtThreadEnd(void* value) { ThreadGLStateEnded(value); }

}  // namespace

ThreadKey CreateThreadKey() {
  pthread_key_t key{};
  if (pthread_key_create(&key, nullptr) != 0) return {};
  return {static_cast<unsigned long>(key), true};
}

void DeleteThreadKey(ThreadKey& key) {
  if (key.made) pthread_key_delete(static_cast<pthread_key_t>(key.id));
  key = {};
}

void* ThreadKeyValue(const ThreadKey& key) {
  return key.made ? pthread_getspecific(static_cast<pthread_key_t>(key.id)) : nullptr;
}

bool SetThreadKeyValue(const ThreadKey& key, void* value) {
  return key.made && pthread_setspecific(static_cast<pthread_key_t>(key.id), value) == 0;
}

bool CallAtThreadEnd(const ThreadKey& key, void* value) {
  return key.made && __cxa_thread_atexit_impl(&AtThreadEnd, value, &__dso_handle) == 0;
}
