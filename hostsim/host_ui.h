// What a user does in the host's effect-controls panel: edits the effect's controls, clicks its
// buttons, and looks at its custom controls, which draw into a canvas.
#pragma once

#include <memory>

#include "hostsim/project.h"
#include "sdk/pf_effect.h"

namespace hostsim {

class Canvas;
class Host;

class HostUI {
 public:
  HostUI(const HostUI&) = delete;
  HostUI& operator=(const HostUI&) = delete;

  // PF_Cmd_UPDATE_PARAMS_UI with the instance's current values.
  PF_Err UpdateParamsUI(EffectInstance& instance, PF_OutData* out = nullptr);
  // PF_Cmd_USER_CHANGED_PARAM for parameter `index` (a button click, or a supervised parameter
  // whose new value is already set), then the controls update, as the real host follows it.
  PF_Err UserChangedParam(EffectInstance& instance, A_long index, PF_OutData* out = nullptr);
  PF_Err ClickButton(EffectInstance& instance, A_long index, PF_OutData* out = nullptr) {
    return UserChangedParam(instance, index, out);
  }
  // The user sets a parameter: the value changes (one undo step), and a supervised parameter
  // tells the effect.
  PF_Err ChangeParam(EffectInstance& instance, A_long index, const StreamValue& value, PF_OutData* out = nullptr);

  // Sends a draw event for the custom control of parameter `index` (area PF_EA_*, frame in window
  // pixels) that draws into a new, transparent canvas of the given size. event may be null.
  PF_Err DrawControl(EffectInstance& instance, A_long index, A_long area, const PF_Rect& frame, int canvasWidth,
                     int canvasHeight, PF_EventExtra* event = nullptr, PF_OutData* out = nullptr);
  Canvas* canvas() { return canvas_.get(); }

 private:
  // Only Host derives from it: the user's commands reach the effect through the host.
  friend class Host;
  explicit HostUI(Host& host);
  ~HostUI();

  Host& host_;
  std::unique_ptr<Canvas> canvas_;
};

}  // namespace hostsim
