#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <thread>

#include "tests/platform/effect_seams.h"
#include "tests/platform/linux/effect_seams.h"

namespace {

// No lock or condition: the held thread is still held when the process exits, and its
// destructors run.
std::atomic<bool> gHoldNext{false};
std::atomic<bool> gHeld{false};

// Refusals armed in any thread; a thread's own flags are looked at only while one is.
std::atomic<int> gRefusals{0};
thread_local bool tRefuseNext = false;
thread_local bool tRefused = false;

}  // namespace

void HoldTheNextContextCreation() { gHoldNext = true; }

bool AContextCreationIsHeld(std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!gHeld && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return gHeld;
}

// Exported, so that the effect library's call binds here before libX11's: every context's hidden
// window is named once, inside its creation.
extern "C" __attribute__((visibility("default"))) int XStoreName(Display* display, Window window, const char* name) {
  static const auto real = reinterpret_cast<int (*)(Display*, Window, const char*)>(dlsym(RTLD_NEXT, "XStoreName"));
  if (gHoldNext.exchange(false)) {
    gHeld = true;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  return real(display, window, name);
}

ScopedRefusedThreadEndCall::ScopedRefusedThreadEndCall() {
  tRefused = false;
  tRefuseNext = true;
  ++gRefusals;
}

ScopedRefusedThreadEndCall::~ScopedRefusedThreadEndCall() {
  tRefuseNext = false;
  --gRefusals;
}

bool ScopedRefusedThreadEndCall::refused() const { return tRefused; }

// Exported, so that every registration binds here first: the effect's, linked into this program
// or loaded, and the C++ runtime's own for thread_local objects, which pass through.
extern "C" __attribute__((visibility("default"))) int __cxa_thread_atexit_impl(void (*call)(void*), void* value,
                                                                                void* dsoSymbol) {
  static const auto real =
      reinterpret_cast<int (*)(void (*)(void*), void*, void*)>(dlsym(RTLD_NEXT, "__cxa_thread_atexit_impl"));
  if (gRefusals.load() > 0 && tRefuseNext) {
    tRefuseNext = false;
    tRefused = true;
    return -1;
  }
  return real(call, value, dsoSymbol);
}
