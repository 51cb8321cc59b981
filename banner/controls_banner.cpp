#include "banner/controls_banner.h"

#include <cstdio>
#include <cstring>

#include "banner/banner_image.h"
#include "host/error_chain.h"
#include "host/suite_handler.h"
#include "sdk/drawbot_suites.h"
#include "sdk/pf_suites.h"

namespace {

constexpr A_long kMissingSuite = PF_Err_BAD_CALLBACK_PARAM;

// The banner draws at half size: the image is twice the control's 190 x 100.
constexpr float kHalf = 0.5f;

// Reports a suite the host could not give the banner, without throwing.
A_Err ReportMissingSuite(PF_OutData* out_data) {
  if (out_data) {
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    std::snprintf(out_data->return_msg, sizeof out_data->return_msg, "%s", "Not able to acquire AEFX Suite.");
  }
  return kMissingSuite;
}

DRAWBOT_MatrixF32 Scaling(float s) {
  DRAWBOT_MatrixF32 m{};
  m.mat[0][0] = m.mat[1][1] = m.mat[2][2] = s;
  return m;
}

// A host handle holding a copy of the banner, disposed after the image made from it is released.
class BannerCopy {
 public:
  explicit BannerCopy(const PF_HandleSuite1& suite) : suite_(suite) {
    handle_ = suite_.host_new_handle(kBannerBytes);
    if (handle_) memory_ = suite_.host_lock_handle(handle_);
    if (memory_) std::memcpy(memory_, BannerImage.data(), kBannerBytes);
  }
  ~BannerCopy() {
    if (handle_) {
      if (memory_) suite_.host_unlock_handle(handle_);
      suite_.host_dispose_handle(handle_);
    }
  }
  BannerCopy(const BannerCopy&) = delete;
  BannerCopy& operator=(const BannerCopy&) = delete;
  const void* memory() const { return memory_; }

 private:
  const PF_HandleSuite1& suite_;
  PF_Handle handle_ = nullptr;
  void* memory_ = nullptr;
};

A_Err DrawBanner(SuiteHandler& suites, const DRAWBOT_SupplierSuite1& supplierSuite,
                 const DRAWBOT_SurfaceSuite2& surfaceSuite, DRAWBOT_SupplierRef supplier, DRAWBOT_SurfaceRef surface,
                 const PF_Rect& frame) {
  BannerCopy copy(suites.Get<PF_HandleSuite1>());
  // Without the memory there is nothing to draw from.
  if (!copy.memory()) return PF_Err_OUT_OF_MEMORY;

  ErrorChain chain;
  DRAWBOT_ImageRef image = nullptr;
  chain.Then([&] {
    return supplierSuite.NewImageFromBuffer(supplier, kBannerWidth, kBannerHeight, kBannerRowBytes,
                                            kDRAWBOT_PixelLayout_32BGRA_Straight, copy.memory(), &image);
  });
  // Right-aligned in the control: the origin is in the half-scale space.
  const DRAWBOT_PointF32 origin{static_cast<float>(frame.right - frame.left) - 95.0f,
                                static_cast<float>(2.0 * frame.top) - 10.0f};
  const DRAWBOT_MatrixF32 half = Scaling(kHalf), undo = Scaling(1.0f / kHalf);
  chain.Then([&] { return surfaceSuite.Transform(surface, &half); })
      .Then([&] { return surfaceSuite.DrawImage(surface, image, &origin, 1.0f); })
      .Then([&] { return surfaceSuite.Transform(surface, &undo); });
  if (image) chain.Always([&] { return supplierSuite.ReleaseObject(reinterpret_cast<DRAWBOT_ObjectRef>(image)); });
  return chain.err();
}

}  // namespace

PF_Err DrawControlsBanner(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* /*params*/[],
                          PF_LayerDef* /*output*/, PF_EventExtra* extra) {
  SuiteHandler suites(in_data);
  ErrorChain chain;

  const auto* draw = suites.TryGet<DRAWBOT_DrawSuite1>();
  const auto* supplierSuite = suites.TryGet<DRAWBOT_SupplierSuite1>();
  const auto* surfaceSuite = suites.TryGet<DRAWBOT_SurfaceSuite2>();
  const auto* path = suites.TryGet<DRAWBOT_PathSuite1>();
  if (!draw || !supplierSuite || !surfaceSuite || !path) chain.Fail(ReportMissingSuite(out_data));

  DRAWBOT_DrawRef drawing = nullptr;
  if (chain.ok()) {
    // The custom UI suite is needed only for the drawing reference.
    SuiteHandler uiSuites(in_data);
    const auto* ui = uiSuites.TryGet<PF_EffectCustomUISuite1>();
    if (!ui)
      chain.Fail(ReportMissingSuite(out_data));
    else
      chain.Then([&] { return ui->PF_GetDrawingReference(extra->contextH, &drawing); });
  }

  DRAWBOT_SupplierRef supplier = nullptr;
  DRAWBOT_SurfaceRef surface = nullptr;
  chain.Then([&] { return draw->GetSupplier(drawing, &supplier); })
      .Then([&] { return draw->GetSurface(drawing, &surface); });

  if (chain.ok() && extra->effect_win.area == PF_EA_CONTROL)
    chain.Then([&] { return DrawBanner(suites, *supplierSuite, *surfaceSuite, supplier, surface,
                                       extra->effect_win.current_frame); });

  // A suite the host fails to take back is an error of this event too.
  chain.Always([&] { return suites.ReleaseAll(); });
  if (chain.ok()) extra->evt_out_flags = PF_EO_HANDLED_EVENT;
  return chain.err();
}
