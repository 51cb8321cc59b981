// The seams sit in the effect library's import table, pointed at stand-ins as soon as the library
// is loaded (or at once, when it is loaded already).
#include "tests/platform/windows/effect_seams.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <mutex>
#include <string>

#include "tests/platform/effect_seams.h"
#include "tests/platform/windows/import_table.h"

namespace {

// The stand-ins run where the loader's lock must not be taken: Wine runs a thread's fiber-local
// callbacks under a lock of its own that a starting thread takes while it holds the loader's. So
// they find their system functions, and whether the library is still mapped, without it.
std::atomic<void*> gEffectBase{nullptr};

bool EffectStillMapped() {
  MEMORY_BASIC_INFORMATION region{};
  return VirtualQuery(gEffectBase.load(), &region, sizeof region) == sizeof region && region.State == MEM_COMMIT;
}

std::atomic<decltype(&CreateWindowExA)> gCreateWindowExA{nullptr};
std::atomic<decltype(&TrySubmitThreadpoolCallback)> gTrySubmitThreadpoolCallback{nullptr};
std::atomic<decltype(&SetThreadpoolWait)> gSetThreadpoolWait{nullptr};
std::atomic<decltype(&FreeLibraryWhenCallbackReturns)> gFreeLibraryWhenCallbackReturns{nullptr};

// Holding a context creation.
// No lock or condition: the held thread is still held when the process exits.
std::atomic<bool> gHoldNext{false};
std::atomic<bool> gHeld{false};

HWND WINAPI HoldingCreateWindowExA(DWORD extendedStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const auto real = gCreateWindowExA.load();
  if (gHoldNext.exchange(false)) {
    gHeld = true;
    for (;;) Sleep(INFINITE);
  }
  return real(extendedStyle, className, title, style, x, y, width, height, parent, menu, instance, param);
}

// Pausing after the hand-on.
std::atomic<long> gPauseMs{0};
std::atomic<int> gHandOns{0}, gGivenBackWhileRunning{0}, gGiveBacks{0};

// Wine frees the slot at unload under the lock that the thread's fiber-local callbacks run under,
// so there the unload itself waits for the pause to end; on Windows the library would be unmapped.
// The pause sees either: the reference given back, or the library gone.
void PauseAfterHandOn() {
  const long pause = gPauseMs;
  if (pause == 0) return;
  const int giveBacks = gGiveBacks;
  Sleep(static_cast<DWORD>(pause));
  ++gHandOns;
  if (gGiveBacks != giveBacks || !EffectStillMapped()) ++gGivenBackWhileRunning;
}

VOID WINAPI CountingFreeLibraryWhenCallbackReturns(PTP_CALLBACK_INSTANCE instance, HMODULE library) {
  ++gGiveBacks;
  gFreeLibraryWhenCallbackReturns.load()(instance, library);
}

BOOL WINAPI PausingTrySubmitThreadpoolCallback(PTP_SIMPLE_CALLBACK callback, PVOID context,
                                               PTP_CALLBACK_ENVIRON environment) {
  const BOOL submitted = gTrySubmitThreadpoolCallback.load()(callback, context, environment);
  PauseAfterHandOn();
  return submitted;
}

VOID WINAPI PausingSetThreadpoolWait(PTP_WAIT wait, HANDLE handle, PFILETIME timeout) {
  gSetThreadpoolWait.load()(wait, handle, timeout);
  PauseAfterHandOn();
}

void PointEffectImportsAtSeams(HMODULE effect) {
  gEffectBase = effect;
  PointImportsAt(effect, {
                             {"CreateWindowExA", reinterpret_cast<void*>(&HoldingCreateWindowExA)},
                             {"TrySubmitThreadpoolCallback", reinterpret_cast<void*>(&PausingTrySubmitThreadpoolCallback)},
                             {"SetThreadpoolWait", reinterpret_cast<void*>(&PausingSetThreadpoolWait)},
                             {"FreeLibraryWhenCallbackReturns",
                              reinterpret_cast<void*>(&CountingFreeLibraryWhenCallbackReturns)},
                         });
}

void PlaceSeams() {
  static std::once_flag placed;
  std::call_once(placed, [] {
    gCreateWindowExA = SystemFunction<decltype(&CreateWindowExA)>("user32.dll", "CreateWindowExA");
    gTrySubmitThreadpoolCallback =
        SystemFunction<decltype(&TrySubmitThreadpoolCallback)>("kernel32.dll", "TrySubmitThreadpoolCallback");
    gSetThreadpoolWait = SystemFunction<decltype(&SetThreadpoolWait)>("kernel32.dll", "SetThreadpoolWait");
    gFreeLibraryWhenCallbackReturns = SystemFunction<decltype(&FreeLibraryWhenCallbackReturns)>(
        "kernel32.dll", "FreeLibraryWhenCallbackReturns");
    PointEffectImportsOnEveryLoad(&PointEffectImportsAtSeams);
  });
}

}  // namespace

void HoldTheNextContextCreation() {
  PlaceSeams();
  gHoldNext = true;
}

bool AContextCreationIsHeld(std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!gHeld && std::chrono::steady_clock::now() < deadline) Sleep(10);
  return gHeld;
}

void PauseAfterHandingOnTheLibrary(std::chrono::milliseconds pause) {
  PlaceSeams();
  gPauseMs = static_cast<long>(pause.count());
}

HandOnSeen HandOnsSeen() { return {gHandOns, gGivenBackWhileRunning}; }
