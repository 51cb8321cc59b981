/*
 * Thread-local slots on POSIX threads. Each key is made with AtThreadEnd, so when a thread ends
 * holding a non-null value, pthreads passes that value to ThreadGLStateEnded. A key that was not
 * made reads as null and refuses values.
 */
#include <pthread.h>

#include "render/platform/thread_key.h"

namespace {

extern "C" void AtThreadEnd(void* value) { ThreadGLStateEnded(value); }

}  // namespace

ThreadKey CreateThreadKey() {
  pthread_key_t key{};
  if (pthread_key_create(&key, &AtThreadEnd) != 0) return {};
  return {static_cast<unsigned long>(key), true};
}

void DeleteThreadKey(ThreadKey& key) {
  if (key.made) pthread_key_delete(static_cast<pthread_key_t>(key.id));
  // The key is reset to empty, so a second delete does nothing.
  key = {};
}

void* ThreadKeyValue(const ThreadKey& key) {
  return key.made ? pthread_getspecific(static_cast<pthread_key_t>(key.id)) : nullptr;
}

bool SetThreadKeyValue(const ThreadKey& key, void* value) {
  return key.made && pthread_setspecific(static_cast<pthread_key_t>(key.id), value) == 0;
}
