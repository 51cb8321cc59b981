// The test binary's fsync, close and rename, which the stand-in host linked into it binds to: a
// pass-through to the C library's until a ScopedFailingFileCall on the same thread asks for a
// failure.
#include "failing_file_calls.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

thread_local bool tArmed = false;
thread_local bool tFailed = false;
thread_local FileCall tCall = FileCall::FSYNC;
thread_local int tError = 0;

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// True once, for the armed call on this thread, with errno set.
bool FailsNow(FileCall call) {
  if (!tArmed || tCall != call) return false;
  tArmed = false;
  tFailed = true;
  errno = tError;
  return true;
}

}  // namespace

ScopedFailingFileCall::ScopedFailingFileCall(FileCall call, int error) {
  tCall = call;
  tError = error;
  tFailed = false;
  tArmed = true;
}

ScopedFailingFileCall::~ScopedFailingFileCall() { tArmed = false; }

bool ScopedFailingFileCall::failed() const { return tFailed; }

extern "C" int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  if (FailsNow(FileCall::FSYNC)) return -1;
  return next(fd);
}

extern "C" int close(int fd) {
  static const auto next = Next<int (*)(int)>("close");
  if (tArmed && tCall == FileCall::CLOSE) {
    next(fd);  // as the system does: the descriptor is gone whatever close reports
    FailsNow(FileCall::CLOSE);
    return -1;
  }
  return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  if (FailsNow(FileCall::RENAME)) return -1;
  return next(from, to);
}
