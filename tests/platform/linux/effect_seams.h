// The Linux seams of tests/platform/effect_seams.h, and one more: a thread-end call refused.
#pragma once

// While alive, the calling thread's next registration of a call at its end (the C++ runtime's
// __cxa_thread_atexit_impl, behind the effect's CallAtThreadEnd) is refused, so that the effect
// meets a thread end it cannot arrange; every other registration goes through.
class ScopedRefusedThreadEndCall {
 public:
  ScopedRefusedThreadEndCall();
  ~ScopedRefusedThreadEndCall();
  ScopedRefusedThreadEndCall(const ScopedRefusedThreadEndCall&) = delete;
  ScopedRefusedThreadEndCall& operator=(const ScopedRefusedThreadEndCall&) = delete;
  // Whether a registration was reached and refused.
  bool refused() const;
};
