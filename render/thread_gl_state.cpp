#include "render/thread_gl_state.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "render/global_data.h"
#include "render/platform/gl_context.h"
#include "render/platform/library_lifetime.h"
#include "render/platform/thread_key.h"

namespace {

// What a state held of GL: taken out under the mutex, destroyed once it is released.
struct HeldGL {
  GLContextRecord* record = nullptr;
  ProgramSet programs;
};

HeldGL TakeGL(ThreadGLState& state) {
  HeldGL held{state.contextRecord, state.programs};
  state.contextRecord = nullptr;
  state.programs = ProgramSet{};
  return held;
}

// The context is made current on the calling thread: its owner's at the thread's end, set-down's
// otherwise (no other thread has it current then, see ReleaseThreadGLContext). Programs are
// deleted only in their own context: where it cannot be made current, whatever context is current
// (the host's, perhaps) keeps its own, and destroying the context takes its programs with it.
void DestroyGL(HeldGL& held) {
  if (!held.record) return;
  if (MakeGLContextCurrent(held.record)) DeleteProgramSet(&held.programs);
  held.programs = ProgramSet{};
  DestroyGLContext(held.record);
  DeleteGLContextRecord(held.record);
  held.record = nullptr;
}

// GL that nothing holds yet, destroyed when this goes unless handed on. Declared before a lock,
// it is destroyed after the lock is released.
struct OwnedGL {
  HeldGL held;
  OwnedGL() = default;
  ~OwnedGL() { DestroyGL(held); }
  OwnedGL(const OwnedGL&) = delete;
  OwnedGL& operator=(const OwnedGL&) = delete;
};

// Every thread's state. A state belongs to its thread: the thread's end destroys it (and, on
// Linux, the library stays mapped until that has returned). Set-down destroys the GL objects of
// every state but leaves the records to their threads.
class Registry {
 public:
  // Made on first use (a first render, or a first set-down), after the library's other
  // process-wide objects, so that unload destroys it before them. Its mutex guards the thread
  // states and their creation, and is never held while GL or X objects are destroyed: destroying
  // a context may wait for the dynamic loader, which an unloading thread holds.
  static Registry& Get() {
    static Registry registry;
    return registry;
  }

  ~Registry() {
    // At process exit other threads may hold the mutex or have their contexts current: leave all.
    if (!LibraryUnloading()) return;
    // On Windows this hands every thread's state to ThreadEnded, which takes the mutex: not under it.
    // The mutex is taken once first so that every thread end that read the key is ordered before
    // its deletion as the thread sanitizer sees it; the C runtime orders them already, through a
    // counter of its own that the sanitizer cannot see.
    { std::lock_guard<std::mutex> lock(mutex_); }
    DeleteThreadKey(key_);
    std::vector<std::unique_ptr<ThreadGLState>> left;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (ThreadGLState* state : states_) left.emplace_back(state);
      states_.clear();
    }
    for (auto& state : left) {
      HeldGL held = TakeGL(*state);
      DestroyGL(held);
    }
  }

  std::mutex& mutex() { return mutex_; }
  ThreadGLState* Current() const { return static_cast<ThreadGLState*>(ThreadKeyValue(key_)); }

  // A new state made the calling thread's, to be destroyed at its end; null, with nothing kept and
  // the key as it was, when that cannot be arranged. The key names the state only once nothing
  // that cannot be undone may fail: a key naming a freed state would be read at the next render.
  // Needs the mutex held.
  ThreadGLState* Adopt() {
    std::unique_ptr<ThreadGLState> state(new (std::nothrow) ThreadGLState);
    if (!state) return nullptr;
    states_.reserve(states_.size() + 1);  // may throw; the push below then cannot
    if (!SetThreadKeyValue(key_, state.get())) return nullptr;
    if (!CallAtThreadEnd(key_, state.get())) {
      SetThreadKeyValue(key_, nullptr);
      return nullptr;
    }
    states_.push_back(state.get());
    return state.release();
  }

  // A state whose window only its own thread may destroy (Windows) is left whole to that thread:
  // its next render or its end destroys it.
  void RetireAll() {
    std::vector<HeldGL> held;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held.reserve(states_.size());
      for (ThreadGLState* state : states_) {
        if (state->retired) continue;
        if (GLContextDestroyableHere(state->contextRecord)) held.push_back(TakeGL(*state));
        state->retired = true;
      }
    }
    for (HeldGL& h : held) DestroyGL(h);
  }

  void ThreadEnded(ThreadGLState* state) {
    HeldGL held;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto it = std::find(states_.begin(), states_.end(), state);
      if (it == states_.end()) return;
      states_.erase(it);
      held = TakeGL(*state);
      if (Current() == state) SetThreadKeyValue(key_, nullptr);
    }
    DestroyGL(held);
    delete state;
  }

 private:
  Registry() : key_(CreateThreadKey()) {}

  ThreadKey key_;
  std::mutex mutex_;
  std::vector<ThreadGLState*> states_;
};

}  // namespace

void ThreadGLStateEnded(void* value) { Registry::Get().ThreadEnded(static_cast<ThreadGLState*>(value)); }

ThreadGLState* CurrentThreadGLState() { return Registry::Get().Current(); }

ThreadGL EnsureThreadGLState(PF_InData* in_data) {
  Registry& registry = Registry::Get();
  {
    OwnedGL leftBySetdown;  // destroyed once the mutex is released
    std::lock_guard<std::mutex> lock(registry.mutex());
    ThreadGLState* state = registry.Current();
    if (state && !state->retired) {
      if (state->contextRecord && MakeGLContextCurrent(state->contextRecord)) return ThreadGL::THREAD_GL_READY;
      MakeGLContextCurrent(nullptr);  // whatever was current (the host's, say) is not drawn in by mistake
      return ThreadGL::THREAD_GL_UNUSABLE;
    }
    if (state) leftBySetdown.held = TakeGL(*state);
  }
  // Nothing else touches this thread's state meanwhile: set-down and unload wait for renders.

  OwnedGL made;  // destroyed once the mutex is released, unless a state takes it
  std::lock_guard<std::mutex> lock(registry.mutex());
  const GlobalData* global = in_data ? PeekGlobalData(in_data->global_data) : nullptr;
  if (!global || !global->contextRecord) return ThreadGL::THREAD_GL_NONE;
  made.held.record = CreateGLContext(nullptr, nullptr);
  if (made.held.record) BuildProgramSet(&made.held.programs);  // the new context is current
  ThreadGLState* state = registry.Current();
  // Out of memory, or where the thread's end cannot be arranged, the thread stays without a
  // state and its next render tries again.
  if (!state) state = registry.Adopt();
  if (state) {
    state->retired = false;
    state->contextRecord = made.held.record;
    state->programs = made.held.programs;
    made.held = HeldGL{};
    if (state->contextRecord) return ThreadGL::THREAD_GL_READY;
  }
  MakeGLContextCurrent(nullptr);
  return ThreadGL::THREAD_GL_UNUSABLE;
}

ThreadGLState* UsableThreadGLState() {
  ThreadGLState* state = CurrentThreadGLState();
  return state && state->contextRecord ? state : nullptr;
}

void ReleaseThreadGLContext() {
  if (UsableThreadGLState()) MakeGLContextCurrent(nullptr);
}

void RetireEveryThreadGLState() { Registry::Get().RetireAll(); }
