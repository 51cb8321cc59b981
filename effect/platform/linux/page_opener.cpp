#include <dlfcn.h>

#include "effect/platform/page_opener.h"

// No shell is involved: the host process may offer a page opener, which gets the address as it
// is; without one nothing happens.
void OpenWebPage(const char* address) {
  using Opener = void (*)(const char*);
  auto open = reinterpret_cast<Opener>(dlsym(RTLD_DEFAULT, "NumbrellHostOpenPage"));
  if (open && address) open(address);
}
