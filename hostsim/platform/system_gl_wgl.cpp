#if defined(_WIN32)
#include <windows.h>

#include "hostsim/system_gl.h"

namespace hostsim {

// Pinned, as a host that draws with GL itself has it loaded for good: the effect's last context
// going away then does not unload the GL library and its driver under the effect.
void KeepSystemGLLoaded() {
  HMODULE gl = LoadLibraryW(L"opengl32.dll");
  HMODULE pinned = nullptr;
  if (gl) GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"opengl32.dll", &pinned);
}

}  // namespace hostsim
#endif
