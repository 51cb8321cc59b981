#include "render/thread_gl_state.h"

#include <new>

#include "host/global_data.h"
#include "render/platform/gl_context.h"

thread_local ThreadGLState* CurrentThreadGLState = nullptr;

namespace {

// Its destructor runs DestroyThreadGLState when the thread ends; armed when the thread gets a state.
struct ThreadExitHook {
  ~ThreadExitHook() { DestroyThreadGLState(); }
};

void ArmThreadExitHook() {
  thread_local ThreadExitHook hook;
  (void)hook;
}

}  // namespace

std::mutex& ThreadGLStateMutex() {
  static std::mutex mutex;  // C++ makes this first construction safe across threads
  return mutex;
}

void EnsureThreadGLState(PF_InData* in_data) {
  std::lock_guard<std::mutex> lock(ThreadGLStateMutex());
  if (CurrentThreadGLState) {
    MakeGLContextCurrent(CurrentThreadGLState->contextRecord);
    return;
  }
  const GlobalData* global = in_data ? PeekGlobalData(in_data->global_data) : nullptr;
  if (!global || !global->contextRecord) return;

  // Out of memory the thread simply stays without a state, and the next render tries again.
  auto* state = new (std::nothrow) ThreadGLState;
  if (!state) return;
  ArmThreadExitHook();
  CurrentThreadGLState = state;
  CurrentThreadGLState->contextRecord = CreateGLContext(nullptr, nullptr);
  if (CurrentThreadGLState->contextRecord) BuildProgramSet(&CurrentThreadGLState->programs);
}

ThreadGLState* UsableThreadGLState() {
  return CurrentThreadGLState && CurrentThreadGLState->contextRecord ? CurrentThreadGLState : nullptr;
}

void DestroyThreadGLState() {
  ThreadGLState* state = CurrentThreadGLState;
  if (!state) return;
  if (GLContextRecord* record = state->contextRecord) {
    MakeGLContextCurrent(record);
    DeleteProgramSet(&state->programs);
    DestroyGLContext(record);
    delete record;
  }
  delete state;
  CurrentThreadGLState = nullptr;
}
