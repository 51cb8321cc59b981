// Makes one frame buffer the effect makes fail its completeness check, so tests reach what every
// pass does with a target that could not be made, whichever target it is.
#pragma once

// While alive, the n-th completeness check from now on, on any thread, reports the frame buffer
// unsupported (n = 0: none fails, checks are only counted).
class ScopedFailingFrameBuffer {
 public:
  explicit ScopedFailingFrameBuffer(int n);
  ~ScopedFailingFrameBuffer();
  ScopedFailingFrameBuffer(const ScopedFailingFrameBuffer&) = delete;
  ScopedFailingFrameBuffer& operator=(const ScopedFailingFrameBuffer&) = delete;
  // The checks made since it began.
  int checks() const;
};
