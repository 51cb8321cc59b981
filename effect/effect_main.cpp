// The library's only export: the host sends every command here.
#include <mutex>
#include <new>

#include "banner/controls_banner.h"
#include "effect/about.h"
#include "effect/controls_state.h"
#include "effect/global_setup.h"
#include "effect/params_setup.h"
#include "effect/process_objects.h"
#include "effect/user_commands.h"
#include "render/smart_pre_render.h"
#include "render/smart_render.h"
#include "sdk/pf_effect.h"

namespace {

PF_Err Dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                PF_LayerDef* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return HandleAbout(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP:
      return HandleGlobalSetup(in_data, out_data);
    case PF_Cmd_GLOBAL_SETDOWN:
      HandleGlobalSetdown(in_data);
      return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP:
      return HandleParamsSetup(in_data, out_data);
    case PF_Cmd_USER_CHANGED_PARAM:
      return HandleUserChangedParam(in_data, out_data, params, output,
                                    static_cast<const PF_UserChangedParamExtra*>(extra));
    case PF_Cmd_UPDATE_PARAMS_UI:
      return HandleUpdateParamsUI(in_data, out_data, params, output);
    case PF_Cmd_EVENT: {
      auto* event = static_cast<PF_EventExtra*>(extra);
      if (event && event->e_type == PF_Event_DRAW) return DrawControlsBanner(in_data, out_data, params, output, event);
      return PF_Err_NONE;
    }
    case PF_Cmd_SMART_PRE_RENDER:
      return HandleSmartPreRender(in_data, out_data, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER: {
      std::lock_guard<std::recursive_mutex> lock(RenderMutex);
      return HandleSmartRender(in_data, out_data, static_cast<PF_SmartRenderExtra*>(extra));
    }
    default:
      // No dialog, no dynamic flags and smart rendering only: nothing else needs an answer.
      return PF_Err_NONE;
  }
}

}  // namespace

// NUMBRELL_EXPORT, the system's mark of an exported function, comes from the build.
extern "C" NUMBRELL_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                             PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
  // A host error code thrown anywhere inside a command ends the command with that code. Nothing
  // may unwind into the host, which is C: other exceptions become the nearest host code.
  try {
    return Dispatch(cmd, in_data, out_data, params, output, extra);
  } catch (const A_Err& err) {
    return err;
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}
