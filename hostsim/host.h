// The stand-in host: loads the effect library, serves its suites and callbacks, keeps the project,
// and sends EffectMain its commands as the real host would. What a user does in it is in
// host_ui.h; what it records for tests to read, in host_records.h.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/aegp_refs.h"
#include "hostsim/faults.h"
#include "hostsim/host_records.h"
#include "hostsim/host_ui.h"
#include "hostsim/pipl.h"
#include "hostsim/project.h"
#include "hostsim/suite_registry.h"
#include "hostsim/undo.h"
#include "hostsim/world.h"
#include "hostsim/world_store.h"
#include "sdk/pf_effect.h"

namespace hostsim {

class HandleStore;
class ThreadPool;

// One frame the host asks the effect for.
struct FrameRequest {
  double frame = 0;
  int bpc = 8;
  A_Ratio downsampleX{1, 1}, downsampleY{1, 1};
  // What the host puts in the pre-render output's rectangles before the effect sees them.
  PF_LRect resultRect{}, maxResultRect{};
  bool offerGuidMixIn = true;
  bool dropPreRenderData = false;  // smart render gets no pre-render data
  // Runs when the effect checks out its output, inside smart render (a host that renders
  // something else meanwhile, on the same thread).
  std::function<void()> duringRender;
  // Runs on the render thread just before the host sends smart render.
  std::function<void()> beforeRender;
};

// A layer the effect asked for at pre-render.
struct LayerCheckout {
  A_long index = 0;
  A_long checkoutId = 0;
  PF_RenderRequest request{};
  A_long time = 0, timeStep = 0;
  A_u_long timeScale = 0;
};

// What happened while one frame was rendered.
struct FrameResult {
  PF_Err preRenderErr = PF_Err_NONE;
  PF_Err renderErr = PF_Err_NONE;
  PF_PreRenderOutput preRenderOutput{};  // as the effect left it; its data already freed
  std::vector<std::uint8_t> preRenderData;  // a copy of the effect's pre-render block
  std::vector<LayerCheckout> checkouts;
  std::vector<std::uint8_t> guidMixIn;
  int pixelCheckouts = 0, pixelCheckins = 0;
  World output;  // empty when the effect did not check it out
  std::string returnMsg;
  A_long outFlags = 0;
};

class ScriptEngine;

// A custom-UI registration the effect made during parameter set-up.
struct CustomUIRegistration {
  PF_CustomUIInfo info{};
  A_long rowsBefore = 0;  // parameters declared before it, the input layer not counted
};

// A frame time in the host's units: value / scale seconds, one frame being step.
struct HostTime {
  A_long value = 0;
  A_long step = 1;
  A_u_long scale = 1;
  static HostTime Frame(const Composition& comp, double frame);
  double Seconds() const { return scale ? static_cast<double>(value) / scale : 0.0; }
};

// The parameters of one effect instance at one time, as the array EffectMain receives.
class ParamArray {
 public:
  ParamArray(const EffectInstance& instance, const HostTime& time);
  PF_ParamDef** data() { return pointers_.data(); }
  PF_ParamDef& operator[](int index) { return defs_[static_cast<size_t>(index)]; }
  // One parameter's definition with its value at a time (keyframes interpolated, and an enabled
  // expression evaluated on the effect's layer when one is given).
  static PF_ParamDef ParamDefAt(const Stream& stream, const HostTime& time, const Layer* layer = nullptr);

 private:
  std::vector<PF_ParamDef> defs_;
  std::vector<PF_ParamDef*> pointers_;
};

class Host : public HostRecords, public HostUI {
 public:
  struct Options {
    std::string effectPath = NUMBRELL_EFFECT_PATH;
    A_long applId = static_cast<A_long>(FourCharCode("FXTC"));
    PF_SpecVersion specVersion{13, 28};
  };

  Host();
  explicit Host(Options options);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The host the effect is talking to; exactly one exists at a time.
  static Host& Current();

  SuiteRegistry& suites() { return suites_; }
  Faults& faults() { return faults_; }
  Project& project() { return project_; }
  HandleStore& handles() { return *handles_; }
  // Records behind the AEGP handles the effect holds, and the worlds of the PF World Suite.
  AegpRefs& aegp() { return aegp_; }
  WorldStore& worlds() { return worlds_; }
  const PiplInfo& pipl() const { return pipl_; }
  const Options& options() const { return options_; }

  // Global set-up; keeps the global-data handle and compares the declared flags with the property list.
  PF_Err GlobalSetup();
  PF_Err GlobalSetdown();
  PF_Handle globalData() const { return globalData_; }
  const PF_OutData& globalSetupOut() const { return globalSetupOut_; }

  // Parameter set-up, once: records every declared parameter.
  PF_Err ParamsSetup();
  // Forgets the declared parameters, so the next ParamsSetup sends the command again.
  void ForgetParamsSetup();
  const std::vector<Stream>& declaredParams() const { return declared_; }
  A_long declaredParamCount() const { return declaredCount_; }
  PF_Err lastParamsSetupResult() const { return paramsSetupResult_; }

  // Applies the effect to a layer: global and parameter set-up when not yet done, and streams
  // holding the declared defaults.
  EffectInstance& ApplyEffect(Layer& layer);

  // The About text, or the error.
  PF_Err About(std::string* message);

  // Sends one command for an instance at a time; out may be null.
  PF_Err Send(PF_Cmd cmd, EffectInstance* instance, const HostTime& time, PF_ParamDef** params, void* extra,
              PF_OutData* out = nullptr);
  PF_InData MakeInData(EffectInstance* instance, const HostTime& time);
  // The render's downsample factors, as in-data carries them (1/1 unless set).
  void SetDownsample(A_Ratio x, A_Ratio y) {
    downsampleX_ = x;
    downsampleY_ = y;
  }
  PF_OutData MakeOutData() const;

  // Called back by the effect.
  PF_Err AddParam(A_long index, const PF_ParamDef* def);
  PF_Err RegisterUI(const PF_CustomUIInfo* info);
  const std::vector<CustomUIRegistration>& customUIRegistrations() const { return customUIRegistrations_; }

  PF_EffectMainFunc entry() const { return main_; }

  // Smart pre-render, then (when it succeeded) smart render, on the calling thread.
  FrameResult RenderFrame(EffectInstance& instance, const FrameRequest& request);
  // Renders the frames on `threads` host render threads, which live on until the host goes away
  // or a later call asks for another count; done(i, result) runs on the render thread.
  void RenderFrames(EffectInstance& instance, const std::vector<FrameRequest>& requests, int threads,
                    const std::function<void(size_t, FrameResult&)>& done);
  // The host's threads for multithreaded iteration.
  ThreadPool& iterationThreads();
  // Undo history and scripting.
  UndoHistory& undo() { return undo_; }
  ScriptEngine& scripting() { return *scripting_; }
  // The instance's layer's composition time, in the host's units.
  HostTime CurrentTime(const EffectInstance& instance) const;
  // The host becomes idle: runs the scripts' scheduled tasks; returns how many ran.
  int RunIdleTasks();

 private:
  void Load();

  Options options_;
  SuiteRegistry suites_;
  Faults faults_;
  Project project_;
  std::unique_ptr<HandleStore> handles_;
  AegpRefs aegp_;
  WorldStore worlds_;
  A_Ratio downsampleX_{1, 1}, downsampleY_{1, 1};
  PiplInfo pipl_;
  void* library_ = nullptr;
  PF_EffectMainFunc main_ = nullptr;

  bool globalSetupDone_ = false;
  PF_Handle globalData_ = nullptr;
  PF_OutData globalSetupOut_{};

  bool paramsSetupDone_ = false;
  PF_Err paramsSetupResult_ = PF_Err_NONE;
  std::vector<Stream> declared_;
  A_long declaredCount_ = 0;
  std::vector<CustomUIRegistration> customUIRegistrations_;
  PF_UtilCallbacks utils_{};
  std::unique_ptr<ThreadPool> renderThreads_;
  std::unique_ptr<ThreadPool> iterationThreads_;
  std::mutex iterationThreadsMutex_;

  UndoHistory undo_;
  std::unique_ptr<ScriptEngine> scripting_;
};

}  // namespace hostsim
