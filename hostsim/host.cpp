/*
 * Simulates the host side of an effect. It loads the effect's library after checking its property
 * list, calls the effect's entry point with in and out data filled from its own state, and serves
 * the callbacks the effect makes back. The callbacks are free functions that reach the host
 * through the one current instance, and each checks the fault table first. Global set-up runs
 * before the first effect is applied, and the declarations from parameter set-up are cached and
 * copied into each instance. ParamArray turns an instance's streams into the definitions the
 * effect reads at a given time.
 */
#include "hostsim/host.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "hostsim/handle_store.h"
#include "hostsim/message_format.h"
#include "hostsim/platform/effect_library.h"
#include "hostsim/render/pixel_ops.h"
#include "hostsim/scene/shown_text.h"
#include "hostsim/scripting/script_engine.h"
#include "hostsim/suites/register.h"
#include "hostsim/platform/system_gl.h"
#include "hostsim/thread_pool.h"

namespace hostsim {
namespace {

// This is set for the lifetime of the one Host; the callbacks get no host pointer and find the
// host here.
Host* gCurrent = nullptr;

EffectInstance* InstanceOf(PF_ProgPtr effect_ref) { return static_cast<EffectInstance*>(effect_ref); }

// The fault detail of a parameter: its kind, which decides the effect's path for it.
std::string ParamKindOf(const EffectInstance* instance, A_long index) {
  // A missing instance or an out-of-range index gives an empty detail instead of failing.
  if (!instance || index < 0 || index >= static_cast<A_long>(instance->streams.size())) return "";
  return ParamKindDetail(instance->streams[static_cast<size_t>(index)].def.param_type);
}

PF_Err AddParamCallback(PF_ProgPtr, A_long index, PF_ParamDefPtr def) {
  // The fault check comes first, so a faulted call never reaches the host's own handling.
  if (A_Err e = Host::Current().faults().Check("add_param")) return e;
  return Host::Current().AddParam(index, def);
}

PF_Err CheckoutParamCallback(PF_ProgPtr effect_ref, A_long index, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_ParamDef* param) {
  EffectInstance* instance = InstanceOf(effect_ref);
  // The parameter's kind goes into the fault log and the FailNth detail. The fault check runs
  // before the index check, so even an invalid index is counted.
  if (A_Err e = Host::Current().faults().Check("checkout_param", ParamKindOf(instance, index))) return e;
  if (!instance || !param || index < 0 || index >= static_cast<A_long>(instance->streams.size()))
    return PF_Err_BAD_CALLBACK_PARAM;
  *param = ParamArray::ParamDefAt(instance->streams[static_cast<size_t>(index)],
                                  HostTime{what_time, time_step, time_scale}, instance->layer);
  return PF_Err_NONE;
}

// Checking in only counts the call, since the host keeps no record of checkouts.
PF_Err CheckinParamCallback(PF_ProgPtr, PF_ParamDef*) { return Host::Current().faults().Check("checkin_param"); }

PF_Err RegisterUICallback(PF_ProgPtr, PF_CustomUIInfo* info) {
  if (A_Err e = Host::Current().faults().Check("register_ui")) return e;
  return Host::Current().RegisterUI(info);
}

char* StrcpyCallback(char* dst, const char* src) { return std::strcpy(dst, src); }

// Counted so tests can see who formatted a message; it has no error to return.
int SprintfCallback(char* buffer, const char* format, ...) {
  Host::Current().faults().Check("sprintf");
  va_list args;
  va_start(args, format);
  const A_long n = FormatHostMessage(buffer, format, args);
  va_end(args);
  return n;
}

std::string Hex(A_long v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
  return buf;
}

}  // namespace

HostTime HostTime::Frame(const Composition& comp, double frame) {
  // Hundredths of a frame as the unit keeps fractional rates such as 29.97 exact.
  HostTime t;
  t.scale = comp.TimeScale();
  t.step = 100;
  // Frame 2.5 becomes value 250 with step 100, so one step is one frame.
  t.value = static_cast<A_long>(std::lround(frame * 100.0));
  return t;
}

Host::Host() : Host(Options{}) {}

Host::Host(Options options)
    : HostUI(*this), options_(std::move(options)), handles_(std::make_unique<HandleStore>()) {
  // Callbacks and suites find the host through gCurrent, so it is set before the suites are
  // registered and the library is loaded.
  if (gCurrent) throw std::logic_error("only one host may exist at a time");
  gCurrent = this;
  utils_.ansi.strcpy = &StrcpyCallback;
  utils_.ansi.sprintf = &SprintfCallback;
  InstallPixelCallbacks(utils_);
  scripting_ = std::make_unique<ScriptEngine>();
  RegisterAllSuites(*this);
  try {
    Load();
  } catch (...) {
    gCurrent = nullptr;
    throw;
  }
}

Host::~Host() {
  // Render threads end first, as the host's do, so the effect cleans up their state while loaded.
  renderThreads_.reset();
  iterationThreads_.reset();
  // Set-down needs gCurrent and the loaded library, so it runs before either goes. The library is
  // unloaded last because the effect's code lives in it.
  if (globalSetupDone_) GlobalSetdown();
  project_.items.clear();
  scripting_.reset();
  if (library_) UnloadEffectLibrary(library_);
  gCurrent = nullptr;
}

HostTime Host::CurrentTime(const EffectInstance& instance) const {
  const Composition* comp = instance.layer ? instance.layer->parentComp : nullptr;
  // The composition's time in seconds times its frame rate gives the frame: 2 s at 24 fps is frame
  // 48, which becomes value 4800.
  return comp ? HostTime::Frame(*comp, comp->time * comp->frameRate) : HostTime{};
}

int Host::RunIdleTasks() { return scripting_->RunScheduledTasks(); }

Host& Host::Current() {
  if (!gCurrent) throw std::logic_error("no host");
  return *gCurrent;
}

void Host::Load() {
  std::string error;
  std::vector<std::uint8_t> bytes = ReadEffectPropertyList(options_.effectPath, &error);
  // The property list is read and checked before the library is loaded, so a file that is not an
  // effect is never run.
  if (bytes.empty()) throw std::runtime_error("cannot read the effect's property list: " + error);
  std::optional<PiplInfo> info = ParsePipl(bytes, &error);
  if (!info) throw std::runtime_error(QuotedPath(options_.effectPath) + ": bad property list: " + error);
  if (info->kind != FourCharCode("eFKT")) throw std::runtime_error(QuotedPath(options_.effectPath) + ": not an effect");
  pipl_ = *info;

  KeepSystemGLLoaded();
  library_ = LoadEffectLibrary(options_.effectPath, &error);
  // The system's message names the file as it was given.
  if (!library_) throw std::runtime_error("cannot load the effect: " + ShownText(error, kShownWhole));
  // The entry point's name comes from the property list, not from a fixed symbol.
  main_ = reinterpret_cast<PF_EffectMainFunc>(FindEffectFunction(library_, pipl_.entryPoint));
  if (!main_) throw std::runtime_error(QuotedPath(options_.effectPath) + ": no entry point " + QuotedText(pipl_.entryPoint));
}

PF_InData Host::MakeInData(EffectInstance* instance, const HostTime& time) {
  PF_InData in;
  // The struct is zeroed, so every field the simulation does not set reads as 0 or null.
  std::memset(&in, 0, sizeof in);
  in.inter.add_param = &AddParamCallback;
  in.inter.checkout_param = &CheckoutParamCallback;
  in.inter.checkin_param = &CheckinParamCallback;
  in.inter.register_ui = &RegisterUICallback;
  in.utils = &utils_;
  in.effect_ref = instance;
  in.quality = PF_Quality_HI;
  in.version = options_.specVersion;
  in.appl_id = options_.applId;
  in.num_params = declaredCount_;
  in.current_time = time.value;
  in.time_step = time.step;
  in.local_time_step = time.step;
  in.time_scale = time.scale;
  in.downsample_x = downsampleX_;
  in.downsample_y = downsampleY_;
  in.pixel_aspect_ratio = A_Ratio{1, 1};
  if (instance && instance->layer) {
    const Layer& layer = *instance->layer;
    // A layer with a source takes its size from that source; otherwise it takes the size of its
    // composition.
    const Item* size = layer.source ? layer.source : layer.parentComp;
    if (size) {
      in.width = size->width;
      in.height = size->height;
      in.extent_hint = {0, 0, size->width, size->height};
    }
    // The duration in seconds is converted to the same time scale as current_time.
    if (layer.parentComp) in.total_time = static_cast<A_long>(std::lround(layer.parentComp->duration * time.scale));
  }
  in.global_data = globalData_;
  in.pica_basicP = suites_.basic();
  return in;
}

PF_OutData Host::MakeOutData() const {
  PF_OutData out;
  std::memset(&out, 0, sizeof out);
  out.global_data = globalData_;
  out.my_version = globalSetupOut_.my_version;
  out.out_flags = globalSetupOut_.out_flags;
  out.out_flags2 = globalSetupOut_.out_flags2;
  out.num_params = declaredCount_;
  return out;
}

PF_Err Host::Send(PF_Cmd cmd, EffectInstance* instance, const HostTime& time, PF_ParamDef** params, void* extra,
                  PF_OutData* out) {
  // A caller that needs nothing back may pass no out data; the effect still gets a fresh one
  // seeded from global set-up.
  PF_OutData local = MakeOutData();
  PF_OutData& o = out ? *out : local;
  PF_InData in = MakeInData(instance, time);
  // No output layer is passed to any command sent this way.
  return main_(cmd, &in, &o, params, nullptr, extra);
}

PF_Err Host::GlobalSetup() {
  // Unlike the other commands, this one gets a fresh zeroed out data, because global set-up is
  // where the effect first declares its flags and version.
  PF_OutData out;
  std::memset(&out, 0, sizeof out);
  PF_InData in = MakeInData(nullptr, HostTime{});
  PF_Err err = main_(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr);
  globalSetupOut_ = out;
  globalData_ = out.global_data;
  // This is marked done even when set-up failed, so the destructor still sends set-down.
  globalSetupDone_ = true;
  // Mismatches with the property list are only warnings; set-up's own result is returned
  // unchanged.
  if (static_cast<std::uint32_t>(out.out_flags) != pipl_.outFlags)
    Warn("global set-up declares out_flags " + Hex(out.out_flags) + " but the property list says " +
         Hex(static_cast<A_long>(pipl_.outFlags)));
  if (static_cast<std::uint32_t>(out.out_flags2) != pipl_.outFlags2)
    Warn("global set-up declares out_flags2 " + Hex(out.out_flags2) + " but the property list says " +
         Hex(static_cast<A_long>(pipl_.outFlags2)));
  if (out.my_version != pipl_.version)
    Warn("global set-up declares version " + Hex(static_cast<A_long>(out.my_version)) +
         " but the property list says " + Hex(static_cast<A_long>(pipl_.version)));
  return err;
}

PF_Err Host::GlobalSetdown() {
  PF_OutData out = MakeOutData();
  PF_InData in = MakeInData(nullptr, HostTime{});
  PF_Err err = main_(PF_Cmd_GLOBAL_SETDOWN, &in, &out, nullptr, nullptr, nullptr);
  globalSetupDone_ = false;
  globalData_ = nullptr;  // the effect disposes of it at set-down
  return err;
}

PF_Err Host::AddParam(A_long index, const PF_ParamDef* def) {
  // Only appending (index -1) is supported.
  if (!def || index != -1) return PF_Err_BAD_CALLBACK_PARAM;
  // Slot 0 is reserved for the input layer even when the effect declares parameters outside
  // parameter set-up.
  if (declared_.empty()) declared_.emplace_back();  // the input layer
  Stream s;
  s.def = *def;
  switch (def->param_type) {
    case PF_Param_POPUP:
      // The effect's name strings are copied into itemsText and the def's pointer is cleared, so
      // the stream never points into effect memory. ParamDefAt later points the copy back at
      // itemsText.
      s.itemsText = def->u.pd.u.namesptr ? def->u.pd.u.namesptr : "";
      s.def.u.pd.u.namesptr = nullptr;
      s.value = StreamValue::One(def->u.pd.value);
      break;
    case PF_Param_CHECKBOX:
      s.itemsText = def->u.bd.u.nameptr ? def->u.bd.u.nameptr : "";
      s.def.u.bd.u.nameptr = nullptr;
      s.value = StreamValue::One(def->u.bd.value);
      break;
    case PF_Param_BUTTON:
      s.itemsText = def->u.button_d.u.namesptr ? def->u.button_d.u.namesptr : "";
      s.def.u.button_d.u.namesptr = nullptr;
      break;
    case PF_Param_FLOAT_SLIDER:
      s.value = StreamValue::One(def->u.fs_d.value);
      break;
    case PF_Param_SLIDER:
      s.value = StreamValue::One(def->u.sd.value);
      break;
    case PF_Param_COLOR: {
      const PF_Pixel8& c = def->u.cd.value;
      // The channels are stored as alpha, red, green, blue in 0..1, the same order in which
      // ParamDefAt reads them back.
      s.value = StreamValue{{c.alpha / 255.0, c.red / 255.0, c.green / 255.0, c.blue / 255.0}};
      break;
    }
    case PF_Param_POINT:
      // Kept as a fraction of the layer until the effect is applied to one.
      s.value = StreamValue{{def->u.td.x_value / 65536.0 / 100.0, def->u.td.y_value / 65536.0 / 100.0, 0, 0}};
      break;
    default:
      break;
  }
  declared_.push_back(std::move(s));
  declaredCount_ = static_cast<A_long>(declared_.size());
  return PF_Err_NONE;
}

PF_Err Host::RegisterUI(const PF_CustomUIInfo* info) {
  if (!info) return PF_Err_BAD_CALLBACK_PARAM;
  // This is the index of the parameter declared last, since the input layer sits at 0; it is 0
  // when nothing has been declared.
  const A_long rows = declared_.empty() ? 0 : static_cast<A_long>(declared_.size()) - 1;
  customUIRegistrations_.push_back({*info, rows});
  return PF_Err_NONE;
}

PF_Err Host::ParamsSetup() {
  // Set-up runs once. Later calls, even after a failure, return the first result until
  // ForgetParamsSetup.
  if (paramsSetupDone_) return paramsSetupResult_;
  declared_.clear();
  declared_.emplace_back();  // the input layer
  declared_[0].def.param_type = PF_Param_LAYER;
  PF_OutData out = MakeOutData();
  PF_InData in = MakeInData(nullptr, HostTime{});
  paramsSetupResult_ = main_(PF_Cmd_PARAMS_SETUP, &in, &out, nullptr, nullptr, nullptr);
  // The count the effect reports is taken as given. A disagreement with what it declared only
  // produces a warning, and only when set-up succeeded.
  declaredCount_ = out.num_params;
  paramsSetupDone_ = true;
  if (!paramsSetupResult_ && declaredCount_ != static_cast<A_long>(declared_.size()))
    Warn("parameter set-up reports " + std::to_string(declaredCount_) + " parameters but declared " +
         std::to_string(declared_.size()));
  return paramsSetupResult_;
}

void Host::ForgetParamsSetup() {
  paramsSetupDone_ = false;
  paramsSetupResult_ = PF_Err_NONE;
  declared_.clear();
  declaredCount_ = 0;
  customUIRegistrations_.clear();
}

EffectInstance& Host::ApplyEffect(Layer& layer) {
  // Global and parameter set-up run lazily on the first application; each later instance copies
  // the cached declarations.
  if (!globalSetupDone_) GlobalSetup();
  ParamsSetup();
  auto instance = std::make_unique<EffectInstance>();
  instance->matchName = pipl_.matchName;
  instance->layer = &layer;
  instance->streams = declared_;
  const Item* size = layer.source ? layer.source : layer.parentComp;
  for (Stream& s : instance->streams)
    if (s.def.param_type == PF_Param_POINT && size) {
      s.value.v[0] *= size->width;
      s.value.v[1] *= size->height;
    }
  // Each instance lives in its own allocation, so its address, which the effect receives as
  // effect_ref, stays valid as more effects are added.
  layer.effects.push_back(std::move(instance));
  return *layer.effects.back();
}

PF_Err Host::About(std::string* message) {
  PF_OutData out = MakeOutData();
  PF_Err err = Send(PF_Cmd_ABOUT, nullptr, HostTime{}, nullptr, nullptr, &out);
  if (message) *message = out.return_msg;
  return err;
}

ParamArray::ParamArray(const EffectInstance& instance, const HostTime& time) {
  // Both vectors are sized once here and never again, so the pointers into defs_ stay valid.
  defs_.resize(instance.streams.size());
  pointers_.resize(instance.streams.size());
  for (size_t i = 0; i < instance.streams.size(); ++i) {
    defs_[i] = ParamDefAt(instance.streams[i], time, instance.layer);
    pointers_[i] = &defs_[i];
  }
}

PF_ParamDef ParamArray::ParamDefAt(const Stream& s, const HostTime& time, const Layer* layer) {
  PF_ParamDef d = s.def;
  // This is the stream's value at the given time in seconds, which an expression result may
  // replace below.
  StreamValue value = s.ValueAt(time.Seconds());
  if (s.expressionEnabled && !s.expression.empty() && layer) {
    // The host evaluates the expression whenever the parameter is read; a failing one leaves the value.
    double result = 0;
    std::string error;
    if (Host::Current().scripting().Evaluate(s.expression, *layer, time.Seconds(), &result, &error))
      value = StreamValue::One(result);
    else
      Host::Current().Warn("expression on \"" + std::string(s.def.name) + "\": " + error);
  }
  const double x = value.v[0];
  switch (d.param_type) {
    case PF_Param_POPUP:
      d.u.pd.u.namesptr = s.itemsText.c_str();
      // Popup and checkbox values are truncated, while sliders are rounded.
      d.u.pd.value = static_cast<A_long>(x);
      break;
    case PF_Param_CHECKBOX:
      d.u.bd.u.nameptr = s.itemsText.c_str();
      d.u.bd.value = static_cast<A_long>(x);
      break;
    case PF_Param_BUTTON:
      d.u.button_d.u.namesptr = s.itemsText.c_str();
      break;
    case PF_Param_FLOAT_SLIDER:
      d.u.fs_d.value = x;
      break;
    case PF_Param_SLIDER:
      d.u.sd.value = static_cast<A_long>(std::lround(x));
      break;
    case PF_Param_COLOR: {
      // Each channel is clamped to 0..1 and then rounded: 0.5 becomes lround(127.5) = 128.
      auto ch = [](double c) { return static_cast<A_u_char>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)); };
      d.u.cd.value = PF_Pixel8{ch(value.v[0]), ch(value.v[1]), ch(value.v[2]), ch(value.v[3])};
      break;
    }
    case PF_Param_POINT:
      // Pixels go back to 16.16 fixed point: 960 becomes 960 × 65536.
      d.u.td.x_value = static_cast<PF_Fixed>(std::lround(value.v[0] * 65536.0));
      d.u.td.y_value = static_cast<PF_Fixed>(std::lround(value.v[1] * 65536.0));
      break;
    default:
      break;
  }
  return d;
}

}  // namespace hostsim
