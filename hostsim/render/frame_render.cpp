// Smart pre-render and smart render as the host sends them: the pre-render and render callbacks,
// layer checkouts rendered to pixels, the output world, and the host's render threads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>

#include "hostsim/host.h"
#include "hostsim/render/layer_render.h"
#include "hostsim/thread_pool.h"

namespace hostsim {
namespace {

// A zero denominator counts as a factor of 1; {1, 2} gives 0.5.
double Factor(const A_Ratio& r) { return r.den ? static_cast<double>(r.num) / r.den : 1.0; }

// Point parameters reach a render in the frame's own pixels: at a reduced resolution the host
// scales them by the downsample factors.
void ScalePointToFrame(PF_ParamDef& def, const FrameRequest& request) {
  // Only point parameters change; each fixed-point coordinate is multiplied by its factor and
  // rounded, so at half resolution x = 200 becomes 100.
  if (def.param_type != PF_Param_POINT) return;
  def.u.td.x_value = static_cast<PF_Fixed>(std::lround(def.u.td.x_value * Factor(request.downsampleX)));
  def.u.td.y_value = static_cast<PF_Fixed>(std::lround(def.u.td.y_value * Factor(request.downsampleY)));
}

// The frame the calling thread is rendering; every callback runs on that thread.
struct RenderCall {
  EffectInstance* instance = nullptr;
  const FrameRequest* request = nullptr;
  FrameResult* result = nullptr;
  // Holds each checkout's rendered pixels until checkin; anything left is freed with the
  // RenderCall when RenderFrame returns.
  std::map<A_long, World> layerPixels;  // by checkout id, while checked out
  // The host's own checkout_param, kept so that CheckoutParamForFrame can forward to it.
  decltype(PF_InteractCallbacks::checkout_param) hostCheckoutParam = nullptr;
};
// Thread-local, so frames on different render threads each see their own call; outside RenderFrame
// it is null, and every callback then fails with PF_Err_BAD_CALLBACK_PARAM.
thread_local RenderCall* tCall = nullptr;

// Gives parameters checked out during a render the same downsample scaling that RenderFrame
// applies to the parameter array.
PF_Err CheckoutParamForFrame(PF_ProgPtr effect_ref, A_long index, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_ParamDef* param) {
  if (!tCall || !tCall->hostCheckoutParam) return PF_Err_BAD_CALLBACK_PARAM;
  const PF_Err err = tCall->hostCheckoutParam(effect_ref, index, what_time, time_step, time_scale, param);
  if (!err && param) ScalePointToFrame(*param, *tCall->request);
  return err;
}

// The layer a layer parameter (or, for index 0, the effect's input) shows; null for none.
const Layer* LayerOfParam(const EffectInstance& instance, A_long index) {
  if (index == 0) return instance.layer;
  if (index < 0 || index >= static_cast<A_long>(instance.streams.size())) return nullptr;
  const Stream& s = instance.streams[static_cast<size_t>(index)];
  // A layer parameter stores the layer's id as a number; 0 means no layer.
  const auto id = static_cast<A_long>(s.value.v[0]);
  if (s.def.param_type != PF_Param_LAYER || id == 0 || !instance.layer || !instance.layer->parentComp) return nullptr;
  return instance.layer->parentComp->FindLayer(id);
}

// An empty overlap is clamped to zero size instead of a negative one: {0, 0, 10, 10} with {20, 0,
// 30, 10} gives left = right = 20.
A_LRect Intersect(const A_LRect& a, const A_LRect& b) {
  A_LRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// An injected fault returns before anything is recorded; otherwise every valid checkout is
// recorded, and a parameter showing no layer still succeeds with zeroed rects.
PF_Err CheckoutLayer(PF_ProgPtr effect_ref, A_long index, A_long checkout_id, const PF_RenderRequest* req,
                     A_long what_time, A_long time_step, A_u_long time_scale, PF_CheckoutResult* result) {
  if (A_Err e = Host::Current().faults().Check("checkout_layer")) return e;
  if (!tCall || effect_ref != tCall->instance || !req || !result) return PF_Err_BAD_CALLBACK_PARAM;
  if (index < 0 || index >= static_cast<A_long>(tCall->instance->streams.size())) return PF_Err_BAD_CALLBACK_PARAM;
  tCall->result->checkouts.push_back({index, checkout_id, *req, what_time, time_step, time_scale});
  std::memset(result, 0, sizeof *result);
  result->par = 1.0;
  if (const Layer* layer = LayerOfParam(*tCall->instance, index)) {
    A_long w = 0, h = 0;
    LayerSourceSize(*layer, &w, &h);
    const A_LRect bounds{0, 0, ScaledSize(w, Factor(tCall->request->downsampleX)),
                         ScaledSize(h, Factor(tCall->request->downsampleY))};
    // The bounds are the layer's source size at the frame's downsample, and the result is the
    // requested rect clipped to them.
    result->result_rect = Intersect(req->rect, bounds);
    result->max_result_rect = bounds;
    result->ref_width = w;
    result->ref_height = h;
  }
  return PF_Err_NONE;
}

// Offered only when the request asks for it; a zero size with a null buffer is accepted and
// appends nothing.
PF_Err GuidMixIn(PF_ProgPtr effect_ref, A_u_long size, const void* buf) {
  if (A_Err e = Host::Current().faults().Check("GuidMixInPtr")) return e;
  if (!tCall || effect_ref != tCall->instance || (size && !buf)) return PF_Err_BAD_CALLBACK_PARAM;
  const auto* bytes = static_cast<const std::uint8_t*>(buf);
  tCall->result->guidMixIn.insert(tCall->result->guidMixIn.end(), bytes, bytes + size);
  return PF_Err_NONE;
}

PF_Err CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels) {
  if (A_Err e = Host::Current().faults().Check("checkout_layer_pixels")) return e;
  if (!tCall || effect_ref != tCall->instance || !pixels) return PF_Err_BAD_CALLBACK_PARAM;
  *pixels = nullptr;
  const auto& checkouts = tCall->result->checkouts;
  // Searches from the newest checkout, so when an id is checked out twice at pre-render, the later
  // request decides.
  auto it = std::find_if(checkouts.rbegin(), checkouts.rend(),
                         [&](const LayerCheckout& c) { return c.checkoutId == checkout_id; });
  if (it == checkouts.rend()) return PF_Err_BAD_CALLBACK_PARAM;  // not requested at pre-render
  // The count includes checkouts of a parameter showing no layer, which return null pixels with no
  // error.
  ++tCall->result->pixelCheckouts;
  const Layer* layer = LayerOfParam(*tCall->instance, it->index);
  if (!layer) return PF_Err_NONE;
  World& world = tCall->layerPixels[checkout_id];
  // Pixels are rendered once per checkout id and reused until checkin.
  if (!world) {
    A_long w = 0, h = 0;
    LayerSourceSize(*layer, &w, &h);
    const double dsx = Factor(tCall->request->downsampleX), dsy = Factor(tCall->request->downsampleY);
    const A_LRect rect = Intersect(it->request.rect, {0, 0, ScaledSize(w, dsx), ScaledSize(h, dsy)});
    world = RenderLayerPixels(*layer, rect, dsx, dsy, FormatForBitDepth(tCall->request->bpc));
  }
  *pixels = world.get();
  return PF_Err_NONE;
}

PF_Err CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id) {
  if (A_Err e = Host::Current().faults().Check("checkin_layer_pixels")) return e;
  if (!tCall || effect_ref != tCall->instance) return PF_Err_BAD_CALLBACK_PARAM;
  // A checkin is counted even for an id that holds no pixels; the erase frees the ones it does
  // hold.
  ++tCall->result->pixelCheckins;
  tCall->layerPixels.erase(checkout_id);
  return PF_Err_NONE;
}

PF_Err CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output) {
  if (A_Err e = Host::Current().faults().Check("checkout_output")) return e;
  if (!tCall || effect_ref != tCall->instance || !output) return PF_Err_BAD_CALLBACK_PARAM;
  if (tCall->request->duringRender) tCall->request->duringRender();
  FrameResult& r = *tCall->result;
  // The output world is made on the first call and returned again on each later call within the
  // frame.
  if (!r.output) {
    A_long w = 0, h = 0;
    LayerSourceSize(*tCall->instance->layer, &w, &h);
    r.output = World::Stale(ScaledSize(w, Factor(tCall->request->downsampleX)),
                            ScaledSize(h, Factor(tCall->request->downsampleY)), FormatForBitDepth(tCall->request->bpc));
  }
  *output = r.output.get();
  return PF_Err_NONE;
}

}  // namespace

FrameResult Host::RenderFrame(EffectInstance& instance, const FrameRequest& request) {
  FrameResult result;
  RenderCall call{&instance, &request, &result, {}};
  // Installs this call for the frame and puts back whatever was there before, on every exit
  // including exceptions.
  struct Scope {
    RenderCall* previous;
    explicit Scope(RenderCall* c) : previous(tCall) { tCall = c; }
    ~Scope() { tCall = previous; }
  } scope(&call);

  const Composition* comp = instance.layer ? instance.layer->parentComp : nullptr;
  const HostTime time = comp ? HostTime::Frame(*comp, request.frame) : HostTime{};
  A_long w = 0, h = 0;
  if (instance.layer) LayerSourceSize(*instance.layer, &w, &h);
  const double dsx = Factor(request.downsampleX), dsy = Factor(request.downsampleY);
  // Called once per command, so each command gets fresh in-data; each call saves the host's
  // checkout_param and substitutes the scaling wrapper.
  auto inData = [&] {
    PF_InData in = MakeInData(&instance, time);
    call.hostCheckoutParam = in.inter.checkout_param;
    in.inter.checkout_param = &CheckoutParamForFrame;
    in.downsample_x = request.downsampleX;
    in.downsample_y = request.downsampleY;
    in.extent_hint = {0, 0, ScaledSize(w, dsx), ScaledSize(h, dsy)};
    return in;
  };
  ParamArray params(instance, time);
  for (size_t i = 0; i < instance.streams.size(); ++i) ScalePointToFrame(params[static_cast<int>(i)], request);
  PF_RenderRequest outputRequest{};
  outputRequest.rect = {0, 0, ScaledSize(w, dsx), ScaledSize(h, dsy)};
  // 0xF asks for all four channels.
  outputRequest.channel_mask = 0xF;

  PF_PreRenderInput preInput{};
  preInput.output_request = outputRequest;
  preInput.bitdepth = static_cast<A_short>(request.bpc);
  PF_PreRenderOutput& preOutput = result.preRenderOutput;
  // Seeded from the request, so the result shows what the effect did or did not change.
  preOutput.result_rect = request.resultRect;
  preOutput.max_result_rect = request.maxResultRect;
  PF_PreRenderCallbacks preCallbacks{&CheckoutLayer, request.offerGuidMixIn ? &GuidMixIn : nullptr};
  PF_PreRenderExtra preExtra{&preInput, &preOutput, &preCallbacks};
  {
    PF_InData in = inData();
    PF_OutData out = MakeOutData();
    result.preRenderErr = main_(PF_Cmd_SMART_PRE_RENDER, &in, &out, params.data(), nullptr, &preExtra);
  }
  // Freed on every way out, the host's own running out of memory included.
  struct PreRenderDataOwner {
    PF_PreRenderOutput& output;
    void Free() {
      if (output.pre_render_data && output.delete_pre_render_data_func)
        output.delete_pre_render_data_func(output.pre_render_data);
      output.pre_render_data = nullptr;
    }
    ~PreRenderDataOwner() { Free(); }
  } preRenderData{preOutput};
  if (preOutput.pre_render_data) {
    const auto* bytes = static_cast<const std::uint8_t*>(preOutput.pre_render_data);
    // Only the first sizeof(A_long) bytes of the pre-render data are recorded.
    result.preRenderData.assign(bytes, bytes + sizeof(A_long));
  }
  // A pre-render error skips the smart render entirely, leaving renderErr at its initial value.
  if (result.preRenderErr) {
    preRenderData.Free();
    return result;
  }

  PF_SmartRenderInput input{};
  input.output_request = outputRequest;
  input.bitdepth = static_cast<A_short>(request.bpc);
  // With dropPreRenderData the render sees null, while the data is still freed afterwards.
  input.pre_render_data = request.dropPreRenderData ? nullptr : preOutput.pre_render_data;
  PF_SmartRenderCallbacks callbacks{&CheckoutLayerPixels, &CheckinLayerPixels, &CheckoutOutput};
  PF_SmartRenderExtra extra{&input, &callbacks};
  PF_InData in = inData();
  PF_OutData out = MakeOutData();
  if (request.beforeRender) request.beforeRender();
  result.renderErr = main_(PF_Cmd_SMART_RENDER, &in, &out, params.data(), nullptr, &extra);
  result.returnMsg = out.return_msg;
  result.outFlags = out.out_flags;
  preRenderData.Free();
  return result;
}

// The pool is rebuilt only when the thread count changes; a count below 1 is compared as 1. Each
// frame's done runs on the thread that rendered it, right after the render.
void Host::RenderFrames(EffectInstance& instance, const std::vector<FrameRequest>& requests, int threads,
                        const std::function<void(size_t, FrameResult&)>& done) {
  if (!renderThreads_ || renderThreads_->size() != std::max(1, threads))
    renderThreads_ = std::make_unique<ThreadPool>(threads, "render thread");
  renderThreads_->RunAll(static_cast<int>(requests.size()), [&](int, int i) {
    FrameResult result = RenderFrame(instance, requests[static_cast<size_t>(i)]);
    done(static_cast<size_t>(i), result);
  });
}

// Made on first use under the mutex, with at least 2 threads even when hardware_concurrency
// reports 0 or 1.
ThreadPool& Host::iterationThreads() {
  std::lock_guard<std::mutex> lock(iterationThreadsMutex_);
  if (!iterationThreads_)
    iterationThreads_ = std::make_unique<ThreadPool>(static_cast<int>(std::max(2u, std::thread::hardware_concurrency())), "iteration thread");
  return *iterationThreads_;
}

}  // namespace hostsim
