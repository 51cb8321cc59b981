/*
 * Turns a user's actions in the effect-controls panel into commands the host sends the effect. An
 * edit records one undo step, then either notifies the effect (supervised parameters) or only
 * refreshes its controls, and every user-changed command is followed by a controls update. A draw
 * event hands the effect a context whose reserved field points at a fresh canvas kept here, so
 * tests can read it afterwards.
 */
#include "hostsim/host_ui.h"

#include <string>

#include "hostsim/canvas.h"
#include "hostsim/host.h"

namespace hostsim {

HostUI::HostUI(Host& host) : host_(host) {}

HostUI::~HostUI() = default;

PF_Err HostUI::UpdateParamsUI(EffectInstance& instance, PF_OutData* out) {
  const HostTime time = host_.CurrentTime(instance);
  ParamArray params(instance, time);
  return host_.Send(PF_Cmd_UPDATE_PARAMS_UI, &instance, time, params.data(), nullptr, out);
}

PF_Err HostUI::UserChangedParam(EffectInstance& instance, A_long index, PF_OutData* out) {
  const HostTime time = host_.CurrentTime(instance);
  PF_UserChangedParamExtra extra{index};
  PF_Err err;
  {
    ParamArray params(instance, time);
    err = host_.Send(PF_Cmd_USER_CHANGED_PARAM, &instance, time, params.data(), &extra, out);
  }
  // The update is sent even when the change command failed; the change's error is kept over the
  // update's.
  if (const PF_Err ui = UpdateParamsUI(instance); !err) err = ui;
  return err;
}

PF_Err HostUI::ChangeParam(EffectInstance& instance, A_long index, const StreamValue& value, PF_OutData* out) {
  Stream& s = instance.streams.at(static_cast<size_t>(index));
  s.value = value;
  host_.undo().Record(std::string("Change ") + s.def.name);
  if (s.def.flags & PF_ParamFlag_SUPERVISE) return UserChangedParam(instance, index, out);
  return UpdateParamsUI(instance, out);
}

PF_Err HostUI::DrawControl(EffectInstance& instance, A_long index, A_long area, const PF_Rect& frame,
                           int canvasWidth, int canvasHeight, PF_EventExtra* event, PF_OutData* out) {
  // Each draw replaces the previous canvas, so canvas() shows only the latest drawing.
  canvas_ = std::make_unique<Canvas>(canvasWidth, canvasHeight);
  PF_Context context{};
  context.magic = FourCharCode("cntx");
  context.w_type = PF_Window_EFFECT;
  context.reserved = canvas_.get();
  PF_Context* contextP = &context;
  PF_EventExtra local{};
  PF_EventExtra& e = event ? *event : local;
  // contextH points at locals of this call, so it is reset to null after the send and a caller's
  // event never keeps it.
  e.contextH = &contextP;
  e.e_type = PF_Event_DRAW;
  e.effect_win.current_frame = frame;
  e.effect_win.index = index;
  e.effect_win.area = area;
  e.evt_out_flags = PF_EO_NONE;
  ParamArray params(instance, HostTime{});
  const PF_Err err = host_.Send(PF_Cmd_EVENT, &instance, HostTime{}, params.data(), &e, out);
  e.contextH = nullptr;
  return err;
}

}  // namespace hostsim
