#include <link.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "tests/platform/probe.h"

// From GLX, without the X headers' macros that clash with the test framework's names.
struct __GLXcontextRec;
extern "C" __GLXcontextRec* glXGetCurrentContext(void);

// Asked without opening the library, which would change when it goes.
bool LibraryLoaded(const char* path) {
  struct Search {
    const char* path;
    bool found;
  } search{path, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && std::strcmp(info->dlpi_name, s->path) == 0) s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

bool WindowsStayWithTheirThreads() { return false; }

bool CountEffectSystemObjects(SystemObjectCounts*) { return false; }

// The C library hands out the lowest free key.
FirstFreeThreadSlots FindFirstFreeThreadSlots() {
  pthread_key_t key{};
  if (pthread_key_create(&key, nullptr) != 0) return {-1, 0};
  pthread_key_delete(key);
  return {static_cast<long>(key), 0};
}

const void* CurrentGLContext() { return glXGetCurrentContext(); }

std::size_t LongestFileName(const std::string& folder) {
  const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return most > 0 ? static_cast<std::size_t>(most) : 255;
}

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}
