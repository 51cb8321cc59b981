// The test binary's fsync, close, renameat, open and openat, which the stand-in host linked into
// it binds to: a pass-through to the C library's until a ScopedFailingFileCall on the same thread
// asks for a failure, or a ScopedOpenHook runs its steps around an open.
#include <dlfcn.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <utility>

#include "tests/failing_file_calls.h"
#include "tests/platform/linux/file_open_hook.h"

namespace {

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Hooks alive in any thread; as with the failing calls, a thread's own state is looked at only
// while one is.
std::atomic<int> gHooks{0};
thread_local bool tHookArmed = false;
thread_local bool tHookReached = false;
thread_local OpenKind tHookKind = OpenKind::READ;
thread_local std::function<void(const char*)>* tBefore = nullptr;
thread_local std::function<void()>* tAfter = nullptr;

// Runs the open between the hook's steps when one is armed on this thread.
template <class Open>
int Hooked(const char* name, int flags, Open open) {
  if (gHooks.load() == 0 || !tHookArmed) return open();
  const bool creates = flags & O_CREAT;
  const bool reads = !creates && (flags & O_ACCMODE) == O_RDONLY && !(flags & (O_PATH | O_DIRECTORY));
  if (!(tHookKind == OpenKind::CREATE ? creates : reads)) return open();
  tHookArmed = false;
  tHookReached = true;
  if (*tBefore) (*tBefore)(name);
  const int fd = open();
  const int error = errno;
  if (*tAfter) (*tAfter)();
  errno = error;
  return fd;
}

}  // namespace

ScopedOpenHook::ScopedOpenHook(OpenKind kind, std::function<void(const char*)> before, std::function<void()> after)
    : before_(std::move(before)), after_(std::move(after)) {
  tHookKind = kind;
  tBefore = &before_;
  tAfter = &after_;
  tHookReached = false;
  tHookArmed = true;
  ++gHooks;
}

ScopedOpenHook::~ScopedOpenHook() {
  tHookArmed = false;
  --gHooks;
}

bool ScopedOpenHook::reached() const { return tHookReached; }

extern "C" int open(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return Hooked(path, flags, [&] { return next(path, flags, mode); });
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return Hooked(path, flags, [&] { return next(folder, path, flags, mode); });
}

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

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  if (const int error = FileCallFailure(FileCall::RENAME)) {
    errno = error;
    return -1;
  }
  return next(fromFolder, from, toFolder, to);
}
