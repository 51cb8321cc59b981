#include <windows.h>

#include "hostsim/platform/system_gl.h"

namespace hostsim {

// Loaded and pinned, as a host that draws with GL itself has it for good: the effect's last context
// going away then does not unload opengl32.dll under the effect. The driver it loads is its own to
// keep or let go.
void KeepSystemGLLoaded() {
  HMODULE gl = nullptr;
  if (LoadLibraryW(L"opengl32.dll")) GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"opengl32.dll", &gl);
}

}  // namespace hostsim
