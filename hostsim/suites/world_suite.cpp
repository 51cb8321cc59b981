// "PF World Suite" 2: worlds of 8, 16 or 32 bits per channel with padded rows.
#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"
#include "hostsim/world.h"
#include "sdk/pf_suites.h"

namespace hostsim {
namespace {

// Serves PF World Suite 2 from the current host's worlds(): NewWorld checks its arguments and has
// the store fill the caller's PF_EffectWorld, DisposeWorld hands the memory back through the
// release wrapper, and GetPixelFormat takes the format from the world's own tag or the store's
// record.
PF_Err NewWorld(PF_ProgPtr, A_long width, A_long height, A_Boolean clear_pix, PF_PixelFormat pixel_format,
                PF_EffectWorld* world) {
  return HostCall("PF_NewWorld", [&]() -> A_Err {
    if (!world) return PF_Err_BAD_CALLBACK_PARAM;
    if (BytesPerPixel(pixel_format) == 0 || width <= 0 || height <= 0) return PF_Err_BAD_CALLBACK_PARAM;
    // Every refusal by the store after these checks, including a size past its limits, reports out
    // of memory.
    return Host::Current().worlds().New(width, height, pixel_format, clear_pix != 0, world) ? PF_Err_NONE
                                                                                          : PF_Err_OUT_OF_MEMORY;
  });
}

PF_Err DisposeWorld(PF_ProgPtr, PF_EffectWorld* world) {
  return HostRelease("PF_DisposeWorld", [&]() -> A_Err {
    return Host::Current().worlds().Dispose(world) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  });
}

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* pixel_format) {
  return HostCall("PF_GetPixelFormat", [&]() -> A_Err {
    if (!world || !pixel_format) return PF_Err_BAD_CALLBACK_PARAM;
    const PF_PixelFormat format = PixelFormatOf(*world);
    // INVALID means a world the host did not make.
    if (format == PF_PixelFormat_INVALID) return PF_Err_BAD_CALLBACK_PARAM;
    *pixel_format = format;
    return PF_Err_NONE;
  });
}

const PF_WorldSuite2 kWorldSuite = {&NewWorld, &DisposeWorld, &GetPixelFormat};

}  // namespace

void RegisterWorldSuite(Host& host) { host.suites().Add(&kWorldSuite); }

}  // namespace hostsim
