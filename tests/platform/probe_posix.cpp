#if !defined(_WIN32)
#include <dlfcn.h>

#include "tests/platform_probe.h"

// From GLX, without the X headers' macros that clash with the test framework's names.
struct __GLXcontextRec;
extern "C" __GLXcontextRec* glXGetCurrentContext(void);

bool LibraryLoaded(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

const void* CurrentGLContext() { return glXGetCurrentContext(); }
#endif
