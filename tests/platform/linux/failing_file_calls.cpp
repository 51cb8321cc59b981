// The test binary's fsync, close and rename, which the stand-in host linked into it binds to: a
// pass-through to the C library's until a ScopedFailingFileCall on the same thread asks for a
// failure.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tests/failing_file_calls.h"

namespace {

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  if (const int error = FileCallFailure(FileCall::FLUSH)) {
    errno = error;
    return -1;
  }
  return next(fd);
}

extern "C" int close(int fd) {
  static const auto next = Next<int (*)(int)>("close");
  if (const int error = FileCallFailure(FileCall::CLOSE)) {
    next(fd);  // as the system does: the descriptor is gone whatever close reports
    errno = error;
    return -1;
  }
  return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  if (const int error = FileCallFailure(FileCall::RENAME)) {
    errno = error;
    return -1;
  }
  return next(from, to);
}
