// The test binary's operator new, which the effect library also binds to: a pass-through to
// malloc until a ScopedFailingAllocation on the same thread asks for a failure.
#include "failing_allocations.h"

#include <cstdlib>
#include <new>
#include <system_error>

namespace {

thread_local long tCountdown = 0;
thread_local bool tFailed = false;
thread_local AllocationFailure tFailure = AllocationFailure::BAD_ALLOC;

void* Allocate(std::size_t size) {
  if (tCountdown > 0 && --tCountdown == 0) {
    tFailed = true;
    if (tFailure == AllocationFailure::SYSTEM_ERROR)
      throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

ScopedFailingAllocation::ScopedFailingAllocation(long n, AllocationFailure failure) {
  tFailure = failure;
  tFailed = false;
  tCountdown = n;
}

ScopedFailingAllocation::~ScopedFailingAllocation() { tCountdown = 0; }

bool ScopedFailingAllocation::failed() const { return tFailed; }

// Every form the compiler may pair with these deletes goes through malloc and free, so the
// sanitizer sees matching calls.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
