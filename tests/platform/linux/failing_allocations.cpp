// The test binary's operator new, which the effect library also binds to: a pass-through until a
// ScopedFailingAllocation on the same thread asks for a failure.
#include "tests/platform/linux/failing_allocations.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

namespace {

thread_local long tCountdown = 0;
thread_local bool tFailed = false;
thread_local AllocationFailure tFailure = AllocationFailure::BAD_ALLOC;
thread_local bool tClassifying = false;

// The operator new this one stands in front of (the C++ library's, or the sanitizer's), so that
// every delete, replaced by nobody, matches its allocation.
void* NextOperatorNew(std::size_t size) {
  using New = void* (*)(std::size_t);
  static const New next = reinterpret_cast<New>(dlsym(RTLD_NEXT, "_Znwm"));
  return next(size);
}

// The loaded object holding an address, and its file name.
const void* ObjectOf(const void* address, std::string* name = nullptr) {
  Dl_info info{};
  if (!dladdr(address, &info)) return nullptr;
  if (name && info.dli_fname) *name = info.dli_fname;
  return info.dli_fbase;
}

// The test program, or an effect library it loaded (by file name: it may be loaded again elsewhere).
bool IsOurs(const void* address) {
  static const void* const testProgram = ObjectOf(reinterpret_cast<const void*>(&ObjectOf));
  static const std::string effects[] = {std::filesystem::path(NUMBRELL_EFFECT_PATH).filename().string(),
                                        std::filesystem::path(NUMBRELL_WHOLE_TARGET_EFFECT_PATH).filename().string()};
  std::string name;
  const void* object = ObjectOf(address, &name);
  if (object && object == testProgram) return true;
  const std::string file = std::filesystem::path(name).filename().string();
  for (const std::string& effect : effects)
    if (file == effect) return true;
  return false;
}

// Whether an allocation asked for at `caller` is our own code's, the only ones made to fail: the
// GL driver's shader compiler allocates through this operator new too, and a failure thrown
// through it leaves a half-made shader that is freed twice when its context goes. An allocation
// made inside the C++ library (a string's or a stream's) is the code's that called into it.
bool OwnAllocation(const void* caller) {
  static const void* const cxxLibrary = ObjectOf(reinterpret_cast<const void*>(&std::terminate));
  if (ObjectOf(caller) != cxxLibrary) return IsOurs(caller);
  void* frames[64];
  const int count = backtrace(frames, 64);
  bool inLibrary = false;
  for (int i = 0; i < count; ++i) {
    const bool library = ObjectOf(frames[i]) == cxxLibrary;
    if (inLibrary && !library) return IsOurs(frames[i]);
    inLibrary = inLibrary || library;
  }
  return false;
}

void* Allocate(std::size_t size, const void* caller) {
  if (tCountdown > 0 && !tClassifying) {
    tClassifying = true;  // what the classification allocates is never failed
    const bool own = OwnAllocation(caller);
    tClassifying = false;
    if (own && --tCountdown == 0) {
      tFailed = true;
      if (tFailure == AllocationFailure::SYSTEM_ERROR)
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
      throw std::bad_alloc();
    }
  }
  return NextOperatorNew(size);
}

}  // namespace

ScopedFailingAllocation::ScopedFailingAllocation(long n, AllocationFailure failure) {
  tFailure = failure;
  tFailed = false;
  tCountdown = n;
}

ScopedFailingAllocation::~ScopedFailingAllocation() { tCountdown = 0; }

bool ScopedFailingAllocation::failed() const { return tFailed; }

void* operator new(std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
