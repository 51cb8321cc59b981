// The test binary's operator new, which the effect library also binds to: a pass-through until a
// ScopedFailingAllocation on the same thread asks for a failure.
#include "tests/platform/linux/failing_allocations.h"

#include <dlfcn.h>

#include <cstdlib>
#include <new>
#include <system_error>

namespace {

thread_local long tCountdown = 0;
thread_local bool tFailed = false;
thread_local AllocationFailure tFailure = AllocationFailure::BAD_ALLOC;

// The operator new this one stands in front of (the C++ library's, or the sanitizer's), so that
// every delete, replaced by nobody, matches its allocation.
void* NextOperatorNew(std::size_t size) {
  using New = void* (*)(std::size_t);
  static const New next = reinterpret_cast<New>(dlsym(RTLD_NEXT, "_Znwm"));
  return next(size);
}

void* Allocate(std::size_t size) {
  if (tCountdown > 0 && --tCountdown == 0) {
    tFailed = true;
    if (tFailure == AllocationFailure::SYSTEM_ERROR)
      throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    throw std::bad_alloc();
  }
  return NextOperatorNew(size);
}

}  // namespace

ScopedFailingAllocation::ScopedFailingAllocation(long n, AllocationFailure failure) {
  tFailure = failure;
  tFailed = false;
  tCountdown = n;
}

ScopedFailingAllocation::~ScopedFailingAllocation() { tCountdown = 0; }

bool ScopedFailingAllocation::failed() const { return tFailed; }

void* operator new(std::size_t size) { return Allocate(size); }
