// Which call fails, for whom and how, shared by each system's stand-ins for its calls.
#include "failing_file_calls.h"

#include <atomic>

namespace {

// Scopes alive in any thread. The calls look at their thread's state only while one is: the leak
// checker's tracer, which has no thread-local storage, closes files at the process's exit.
std::atomic<int> gScopes{0};
thread_local bool tArmed = false;
thread_local bool tFailed = false;
thread_local FileCall tCall = FileCall::FLUSH;
thread_local int tError = 0;

}  // namespace

ScopedFailingFileCall::ScopedFailingFileCall(FileCall call, int error) {
  tCall = call;
  tError = error;
  tFailed = false;
  tArmed = true;
  ++gScopes;
}

ScopedFailingFileCall::~ScopedFailingFileCall() {
  tArmed = false;
  --gScopes;
}

bool ScopedFailingFileCall::failed() const { return tFailed; }

int FileCallFailure(FileCall call) {
  if (gScopes.load() == 0 || !tArmed || tCall != call) return 0;
  tArmed = false;
  tFailed = true;
  return tError;
}
