// Makes a thread start of the calling thread fail, so tests reach what the host does when the
// system will start no more threads (its limit on them reached). Linux only: the test program's
// pthread_create, which the C++ runtime's std::thread binds to (failing_thread_starts.cpp).
#pragma once

class ScopedFailingThreadStart {
 public:
  // While alive, the n-th thread this thread starts (1: the next) is refused with `error` (an errno
  // value), as the system refuses it.
  ScopedFailingThreadStart(int n, int error);
  ~ScopedFailingThreadStart();
  ScopedFailingThreadStart(const ScopedFailingThreadStart&) = delete;
  ScopedFailingThreadStart& operator=(const ScopedFailingThreadStart&) = delete;
  // Whether that start was reached and refused.
  bool failed() const;
};
