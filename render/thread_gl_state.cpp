#include "render/thread_gl_state.h"

#include <algorithm>
#include <new>
#include <thread>

#include "render/global_data.h"
#include "render/platform/gl_context.h"

namespace {

// The context is made current on the calling thread: the owner's at its end, the unloading
// thread's at unload (no other thread has it current, see ReleaseThreadGLContext).
void DeleteThreadGLState(ThreadGLState* state) {
  if (GLContextRecord* record = state->contextRecord) {
    MakeGLContextCurrent(record);
    DeleteProgramSet(&state->programs);
    DestroyGLContext(record);
    delete record;
  }
  delete state;
}

}  // namespace

ThreadGLStateRegistry::ThreadGLStateRegistry() : key_(CreateThreadKey()) {}

ThreadGLStateRegistry::~ThreadGLStateRegistry() {
  // First no thread that has not begun to end calls in any more (on Windows the slot's remaining
  // values are handed to ThreadGLStateEnded here, which takes the mutex: so not under it).
  DeleteThreadKey(key_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (ThreadGLState* state : states_) DeleteThreadGLState(state);
    states_.clear();
  }
  // A thread that began to end at the same moment finds its state gone; the library is not
  // unmapped before it has left ThreadEnded.
  while (ending_.load() != 0) std::this_thread::yield();
}

ThreadGLState* ThreadGLStateRegistry::Lend(ThreadGLState* state) {
  ThreadGLState* previous = Current();
  SetThreadKeyValue(key_, state);
  return previous;
}

bool ThreadGLStateRegistry::Adopt(ThreadGLState* state) {
  states_.push_back(state);
  if (SetThreadKeyValue(key_, state)) return true;
  states_.pop_back();
  return false;
}

void ThreadGLStateRegistry::Destroy(ThreadGLState* state) {
  const auto it = std::find(states_.begin(), states_.end(), state);
  if (it == states_.end()) return;  // unload destroyed it already, or a test lent it
  states_.erase(it);
  DeleteThreadGLState(state);
}

void ThreadGLStateRegistry::ThreadEnded(ThreadGLState* state) {
  ++ending_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Destroy(state);
  }
  --ending_;
}

void ThreadGLStateEnded(void* value) { ThreadGLStates.ThreadEnded(static_cast<ThreadGLState*>(value)); }

ThreadGLState* CurrentThreadGLState() { return ThreadGLStates.Current(); }

std::mutex& ThreadGLStateMutex() { return ThreadGLStates.mutex(); }

void EnsureThreadGLState(PF_InData* in_data) {
  std::lock_guard<std::mutex> lock(ThreadGLStateMutex());
  if (ThreadGLState* current = CurrentThreadGLState()) {
    MakeGLContextCurrent(current->contextRecord);
    return;
  }
  const GlobalData* global = in_data ? PeekGlobalData(in_data->global_data) : nullptr;
  if (!global || !global->contextRecord) return;

  // Out of memory, or without a thread key, the thread simply stays without a state, and the
  // next render tries again.
  auto* state = new (std::nothrow) ThreadGLState;
  if (!state) return;
  if (!ThreadGLStates.Adopt(state)) {
    delete state;
    return;
  }
  state->contextRecord = CreateGLContext(nullptr, nullptr);
  if (state->contextRecord) BuildProgramSet(&state->programs);
}

ThreadGLState* UsableThreadGLState() {
  ThreadGLState* state = CurrentThreadGLState();
  return state && state->contextRecord ? state : nullptr;
}

void ReleaseThreadGLContext() {
  if (UsableThreadGLState()) MakeGLContextCurrent(nullptr);
}

ThreadGLState* LendThreadGLState(ThreadGLState* state) { return ThreadGLStates.Lend(state); }
