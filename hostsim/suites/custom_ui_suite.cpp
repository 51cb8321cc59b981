// "PF Effect Custom UI Suite" and the Drawbot suites: a custom control's draw event draws into the
// host's canvas. Drawing, supplier and surface references all name the canvas of the event.
#include "hostsim/canvas.h"
#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"
#include "sdk/drawbot_suites.h"

namespace hostsim {
namespace {

// Accepts a reference only when it equals the current canvas pointer. A reference from an earlier
// canvas, or any other pointer, maps to null.
Canvas* CanvasOf(const void* ref) {
  Canvas* canvas = Host::Current().canvas();
  return canvas && ref == canvas ? canvas : nullptr;
}

PF_Err GetDrawingReference(const PF_ContextH context, DRAWBOT_DrawRef* reference) {
  return HostCall("PF_GetDrawingReference", [&]() -> A_Err {
    // The context is a handle, so both the pointer and what it points to are checked before
    // reserved is read.
    if (!context || !*context || !reference) return PF_Err_BAD_CALLBACK_PARAM;
    // The event context carries the canvas in its reserved field.
    Canvas* canvas = CanvasOf((*context)->reserved);
    if (!canvas) return PF_Err_BAD_CALLBACK_PARAM;
    *reference = reinterpret_cast<DRAWBOT_DrawRef>(canvas);
    return PF_Err_NONE;
  });
}

A_Err GetSupplier(DRAWBOT_DrawRef draw, DRAWBOT_SupplierRef* supplier) {
  return HostCall("GetSupplier", [&]() -> A_Err {
    if (!CanvasOf(draw) || !supplier) return A_Err_PARAMETER;
    *supplier = reinterpret_cast<DRAWBOT_SupplierRef>(draw);
    return A_Err_NONE;
  });
}

A_Err GetSurface(DRAWBOT_DrawRef draw, DRAWBOT_SurfaceRef* surface) {
  return HostCall("GetSurface", [&]() -> A_Err {
    if (!CanvasOf(draw) || !surface) return A_Err_PARAMETER;
    *surface = reinterpret_cast<DRAWBOT_SurfaceRef>(draw);
    return A_Err_NONE;
  });
}

A_Err NewImageFromBuffer(DRAWBOT_SupplierRef supplier, int width, int height, int row_bytes,
                         DRAWBOT_PixelLayout layout, const void* data, DRAWBOT_ImageRef* image) {
  return HostCall("NewImageFromBuffer", [&]() -> A_Err {
    Canvas* canvas = CanvasOf(supplier);
    // Each row must hold at least 4 bytes per pixel. For example, a width of 10 needs a row_bytes
    // of at least 40.
    if (!canvas || !data || !image || width <= 0 || height <= 0 || row_bytes < width * 4) return A_Err_PARAMETER;
    DrawbotImage record{width, height, row_bytes, layout, static_cast<const std::uint8_t*>(data)};
    *image = reinterpret_cast<DRAWBOT_ImageRef>(canvas->images.New(record));
    return A_Err_NONE;
  });
}

A_Err ReleaseObject(DRAWBOT_ObjectRef object) {
  return HostRelease("ReleaseObject", [&]() -> A_Err {
    Canvas* canvas = Host::Current().canvas();
    // Without a canvas, or for an object the table does not hold, the call reports
    // A_Err_PARAMETER.
    return canvas && canvas->images.Dispose(object) ? A_Err_NONE : A_Err_PARAMETER;
  });
}

A_Err Transform(DRAWBOT_SurfaceRef surface, const DRAWBOT_MatrixF32* matrix) {
  return HostCall("Transform", [&]() -> A_Err {
    Canvas* canvas = CanvasOf(surface);
    if (!canvas || !matrix) return A_Err_PARAMETER;
    canvas->Transform(*matrix);
    return A_Err_NONE;
  });
}

A_Err DrawImage(DRAWBOT_SurfaceRef surface, DRAWBOT_ImageRef image, const DRAWBOT_PointF32* origin, float alpha) {
  return HostCall("DrawImage", [&]() -> A_Err {
    Canvas* canvas = CanvasOf(surface);
    // The image is looked up in this canvas's table only, so an image from another canvas counts
    // as unknown.
    const DrawbotImage* record = canvas ? canvas->images.Find(image) : nullptr;
    if (!record || !origin) return A_Err_PARAMETER;
    // The drawing result decides the error code.
    return canvas->DrawImage(*record, *origin, alpha) ? A_Err_NONE : A_Err_PARAMETER;
  });
}

// Paths are acquired with the others but this host draws none.
A_Err MoveTo(DRAWBOT_PathRef, float, float) { return HostCall("MoveTo", [] { return A_Err_GENERIC; }); }
A_Err LineTo(DRAWBOT_PathRef, float, float) { return HostCall("LineTo", [] { return A_Err_GENERIC; }); }
A_Err Close(DRAWBOT_PathRef) { return HostCall("Close", [] { return A_Err_GENERIC; }); }

const PF_EffectCustomUISuite1 kCustomUISuite = {&GetDrawingReference};
const DRAWBOT_DrawSuite1 kDrawSuite = {&GetSupplier, &GetSurface};
const DRAWBOT_SupplierSuite1 kSupplierSuite = {&NewImageFromBuffer, &ReleaseObject};
const DRAWBOT_SurfaceSuite2 kSurfaceSuite = {&Transform, &DrawImage};
const DRAWBOT_PathSuite1 kPathSuite = {&MoveTo, &LineTo, &Close};

}  // namespace

// Each of the five tables is registered under its own suite's name and version.
void RegisterCustomUISuites(Host& host) {
  host.suites().Add(&kCustomUISuite);
  host.suites().Add(&kDrawSuite);
  host.suites().Add(&kSupplierSuite);
  host.suites().Add(&kSurfaceSuite);
  host.suites().Add(&kPathSuite);
}

}  // namespace hostsim
