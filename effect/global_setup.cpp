#include "effect/global_setup.h"

#include <GL/glew.h>

#include <cstring>
#include <memory>
#include <type_traits>

#include "effect/out_flags.h"
#include "effect/version.h"
#include "host/suite_handler.h"
#include "render/global_data.h"
#include "render/platform/gl_context.h"
#include "render/thread_gl_state.h"
#include "sdk/pf_suites.h"

namespace {

static_assert(std::is_trivially_copyable_v<GlobalData>, "the record is zero-filled in host memory");

constexpr A_long kPremiereAppId = static_cast<A_long>(FourCharCode("PrMr"));

// At most 99 characters and the terminator; a name GL gives no text for stays empty.
void CopyGLString(GLenum name, char (&field)[kGLTextLength]) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  if (!text) return;
  std::strncpy(field, text, kGLTextLength - 1);
  field[kGLTextLength - 1] = '\0';
}

// Makes the global context with its programs and records what it offers; all zero without GL.
void SetUpGlobalContext(GlobalData& data) {
  // Set-down may come from another thread than set-up.
  GLContextRecord* context = CreateGLContextForAnyThread(nullptr, nullptr);
  if (!IsGLContextValid(context)) {
    DeleteGLContextRecord(context);
    return;
  }
  data.contextRecord = context;
  MakeGLContextCurrent(context);
  BuildProgramSet(&data.programs);
  CopyGLString(GL_VERSION, data.glVersion);
  CopyGLString(GL_VENDOR, data.glVendor);
  CopyGLString(GL_RENDERER, data.glRenderer);
  CopyGLString(GL_SHADING_LANGUAGE_VERSION, data.glslVersion);
  glGetIntegerv(GL_MAX_SAMPLES, &data.maxSamples);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &data.maxTextureSize);
}

}  // namespace

PF_Err HandleGlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
  out_data->my_version = kEffectVersion;
  out_data->out_flags = kEffectOutFlags;
  out_data->out_flags2 = kEffectOutFlags2;
  if (in_data->appl_id == kPremiereAppId) out_data->out_flags = PF_OutFlag_I_AM_OBSOLETE;

  SuiteHandler suites(in_data);
  const auto& handles = suites.Get<PF_HandleSuite1>();
  out_data->global_data = nullptr;
  PF_Handle handle = handles.host_new_handle(sizeof(GlobalData));
  auto* data = handle ? static_cast<GlobalData*>(handles.host_lock_handle(handle)) : nullptr;
  if (!data) {
    // A host's new handle holds whatever was there before; unless it is zero-filled, every
    // reader would take those bytes for GL information and a context. No handle is no GL.
    if (handle) handles.host_dispose_handle(handle);
    return PF_Err_NONE;
  }
  std::memset(static_cast<void*>(data), 0, sizeof *data);
  out_data->global_data = handle;

  // The host's own context (or none) is current again when set-up returns.
  const GLContextRecordPtr caller(CaptureCurrentGLContext());
  SetUpGlobalContext(*data);
  MakeGLContextCurrent(caller.get());
  return PF_Err_NONE;
}

PF_Err HandleGlobalSetdown(PF_InData* in_data) {
  // The render threads' contexts go with the global one: a host keeps its render threads across
  // unload and reload, and an unload must leave no context, window or program of the effect.
  RetireEveryThreadGLState();
  SuiteHandler suites(in_data);
  const auto& handles = suites.Get<PF_HandleSuite1>();
  if (!in_data->global_data) return PF_Err_NONE;
  auto* data = static_cast<GlobalData*>(handles.host_lock_handle(in_data->global_data));
  if (!data) return PF_Err_NONE;
  if (data->contextRecord) {
    MakeGLContextCurrent(data->contextRecord);
    DeleteProgramSet(&data->programs);
    DestroyGLContext(data->contextRecord);
    DeleteGLContextRecord(data->contextRecord);
    data->contextRecord = nullptr;
    MakeGLContextCurrent(nullptr);
  }
  // Nothing reads the record after set-down: give its memory back, unlocked first (both this
  // lock and set-up's, which held the record in place for the effect's life).
  handles.host_unlock_handle(in_data->global_data);
  handles.host_unlock_handle(in_data->global_data);
  handles.host_dispose_handle(in_data->global_data);
  return PF_Err_NONE;
}
