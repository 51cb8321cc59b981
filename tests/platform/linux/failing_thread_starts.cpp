// The test program's pthread_create: the C library's until a ScopedFailingThreadStart on the same
// thread asks for a refusal.
#include "tests/platform/linux/failing_thread_starts.h"

#include <dlfcn.h>
#include <pthread.h>

namespace {

thread_local int tStartsToGo = 0;  // 0: none to fail
thread_local int tError = 0;
thread_local bool tFailed = false;

}  // namespace

ScopedFailingThreadStart::ScopedFailingThreadStart(int n, int error) {
  tStartsToGo = n;
  tError = error;
  tFailed = false;
}

ScopedFailingThreadStart::~ScopedFailingThreadStart() { tStartsToGo = 0; }

bool ScopedFailingThreadStart::failed() const { return tFailed; }

// Exported, so that the C++ runtime's call binds here before the C library's.
extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread,
                                                                    const pthread_attr_t* attributes,
                                                                    void* (*start)(void*), void* argument) noexcept {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (tStartsToGo > 0 && --tStartsToGo == 0) {
    tFailed = true;
    return tError;
  }
  return next(thread, attributes, start, argument);
}
