// Makes one allocation of the calling thread fail, so tests reach what the effect does when
// memory runs out (or a library call throws) in the middle of a command.
#pragma once

enum class AllocationFailure { BAD_ALLOC, SYSTEM_ERROR };

// While alive, the n-th allocation of this thread through operator new (1: the next) that the test
// program or the effect asks for throws std::bad_alloc, or a std::system_error standing in for any
// other library failure. The GL driver's allocations are never failed.
class ScopedFailingAllocation {
 public:
  ScopedFailingAllocation(long n, AllocationFailure failure);
  ~ScopedFailingAllocation();
  ScopedFailingAllocation(const ScopedFailingAllocation&) = delete;
  ScopedFailingAllocation& operator=(const ScopedFailingAllocation&) = delete;
  // Whether the allocation was reached and failed.
  bool failed() const;
};
