#include "render/thread_gl_state.h"

#include <new>

#include "host/global_data.h"
#include "host/process_objects.h"
#include "render/platform/gl_context.h"

thread_local ThreadGLState* CurrentThreadGLState __attribute__((tls_model("initial-exec"))) = nullptr;

namespace {

void DestroyAtThreadExit(void*) { DestroyThreadGLState(); }

}  // namespace

ThreadGLStateExit::ThreadGLStateExit() : made_(pthread_key_create(&key_, &DestroyAtThreadExit) == 0) {}

ThreadGLStateExit::~ThreadGLStateExit() {
  DestroyThreadGLState();
  if (made_) pthread_key_delete(key_);
  made_ = false;
}

void ThreadGLStateExit::Arm(ThreadGLState* state) const {
  if (made_) pthread_setspecific(key_, state);
}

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
  CurrentThreadGLState = state;
  ThreadGLStateExitHook.Arm(state);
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
