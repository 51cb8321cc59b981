/*
 * Fills one smart render's RenderState: the output's pixel format, the parameter copies scaled
 * into render units, the motion-blur sample count, and then the keys of the chosen mode. All host
 * calls feed one ErrorChain, whose first error is returned. The order of steps matters: the copies
 * are read only after CheckOutParams, textureWidthScale is divided by the downsample before
 * blurScale uses it, and BuildNumberSamples runs last because it reads blurScale.
 */
#include "animation/render_state_preparation.h"

#include <array>
#include <cmath>
#include <cstring>

#include "animation/mode_settings.h"
#include "animation/number_columns.h"
#include "animation/param_values.h"
#include "animation/text_keys.h"
#include "host/error_chain.h"
#include "host/param_index.h"
#include "host/suite_handler.h"
#include "sdk/pf_suites.h"

namespace {

using ParamSlots = std::array<PF_ParamDef, PARAM_COUNT>;

// Checks out every parameter the render reads at the current time and checks each back in at once;
// the copies stay readable. The layer parameters are skipped, "Source Texture Glyph" excepted.
void CheckOutParams(PF_InData* in_data, ParamSlots& slots, ErrorChain& err) {
  for (int i = PARAM_ABOUT_GROUP; i <= PARAM_DEBUG_GROUP_END; ++i) {
    // Skipped slots keep the zero fill they were given before the checkout.
    if (i == PARAM_SOURCE_TEXTURE || i == PARAM_SOURCE_TEXT_LAYER) continue;
    PF_ParamDef* slot = &slots[static_cast<size_t>(i)];
    err.Then([&] {
      return in_data->inter.checkout_param(in_data->effect_ref, i, in_data->current_time, in_data->time_step,
                                           in_data->time_scale, slot);
    });
    err.Always([&] { return in_data->inter.checkin_param(in_data->effect_ref, slot); });
  }
}

// The two samples of Numbers mode one frame apart: each column's blur is how far its roll moved,
// and the drawn offset is the roll's fractional part made non-negative.
void BuildNumberSamples(PF_InData* in_data, RenderState& s, ErrorChain& err) {
  // These are the previous frame and the current one, in one time scale; for example, current_time
  // 200 and time_step 100 give 100 and 200.
  const A_Time samples[2] = {{in_data->current_time - in_data->time_step, in_data->time_scale},
                             {in_data->current_time, in_data->time_scale}};
  std::vector<Column> lists[2];
  std::vector<ColumnValue> values[2];
  for (int n = 0; n < 2; ++n) {
    // This is cleared on each pass, so only this sample's entries are counted against
    // digitColumnCount.
    s.columnValues.clear();
    if (err.ok()) {
      err.Then([&] { return EvaluateNumberKeys(in_data, s, samples[n]); });
      // Columns are built only when every digit column got a value. Otherwise this sample copies
      // whatever s.columns holds, which is empty after the first pass.
      if (s.columnValues.size() == static_cast<size_t>(s.digitColumnCount)) BuildNumberColumns(s);
    }
    lists[n] = s.columns;
    values[n] = s.columnValues;
    s.columns.clear();
  }
  std::vector<Column>& before = lists[0];
  std::vector<Column>& now = lists[1];
  // Digit rolls are built without their whole turns, so a digit's move is taken from its values.
  std::int32_t digitsLeft = s.digitColumnCount;
  // Only the pairs present in both samples get a blur; any extra columns keep the blur they were
  // built with.
  for (size_t i = 0; i < now.size() && i < before.size(); ++i) {
    double moved = now[i].rollOffset - before[i].rollOffset;
    if (now[i].kind == COLUMN_DIGIT && digitsLeft > 0) {
      // Digit columns take values entries from the last one downward. With digitColumnCount 3 and
      // decimalColumns 1, the first digit column met uses entry 2, at place 1.
      const auto entry = static_cast<size_t>(--digitsLeft);
      moved = RollChange(values[0][entry], values[1][entry], static_cast<int>(entry) - s.decimalColumns);
    }
    // For example, moved 0.5 and blurScale 0.2 give a blur of 1.0.
    now[i].blur = std::fabs(moved) * (s.blurScale * 10.0);
  }
  s.columns = std::move(now);
  // A roll of −2.3 keeps −0.3 after trunc, and that is drawn as 0.3.
  for (Column& c : s.columns) c.rollOffset = std::fabs(c.rollOffset - std::trunc(c.rollOffset));
}

}  // namespace

A_Err IsMotionBlurOn(PF_InData* in_data, bool& on) {
  SuiteHandler suites(in_data);
  AEGP_LayerH layer = nullptr;
  AEGP_CompH comp = nullptr;
  AEGP_LayerFlags layerFlags = 0;
  AEGP_CompFlags compFlags = 0;
  ErrorChain err;
  // Runs in this order: effect layer, layer flags, parent comp, comp flags.
  err.Then([&] { return suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetEffectLayer(in_data->effect_ref, &layer); })
      .Then([&] { return suites.Get<AEGP_LayerSuite13>().AEGP_GetLayerFlags(layer, &layerFlags); })
      .Then([&] { return suites.Get<AEGP_LayerSuite13>().AEGP_GetLayerParentComp(layer, &comp); })
      .Then([&] { return suites.Get<AEGP_CompSuite19>().AEGP_GetCompFlags(comp, &compFlags); });
  // The bit must be set in both flag sets. The caller starts on at false, because this never
  // clears it.
  if (err.ok() && (compFlags & layerFlags & AEGP_LayerFlag_MOTION_BLUR)) on = true;
  return err.err();
}

A_Err PrepareRenderState(PF_InData* in_data, PF_OutData* out_data, RenderState& s,
                         const PF_SmartRenderExtra* extra) {
  SuiteHandler suites(in_data);
  const PF_WorldSuite2* worlds = suites.TryGet<PF_WorldSuite2>();
  if (!worlds) ThrowMissingAEFXSuite(in_data, out_data);

  ErrorChain err;
  err.Then([&] {
    PF_PixelFormat format = PF_PixelFormat_INVALID;
    const A_Err e = worlds->PF_GetPixelFormat(s.output, &format);
    // On failure, s.pixelFormat keeps its previous value.
    if (!e) s.pixelFormat = format;
    return e;
  });

  ParamSlots slots;
  std::memset(slots.data(), 0, sizeof(PF_ParamDef) * slots.size());
  CheckOutParams(in_data, slots, err);
  const PF_ParamDef* p = slots.data();

  // Zero when there is no extra or no input.
  s.bitDepth = extra && extra->input ? extra->input->bitdepth : 0;
  s.view = ParamInt(p[PARAM_DEBUG_VIEW]);
  s.mode = ParamInt(p[PARAM_MODE]);
  s.debugBottom = ParamNumber(p[PARAM_DEBUG_BOTTOM]);
  // Percent to fraction: 50 becomes 0.5.
  s.debugLeftPercent = ParamNumber(p[PARAM_DEBUG_LEFT_PERCENT]) * 0.01;
  // Texture width per thousand pixels: 2000 becomes 2.0. Without a texture the field is left as it
  // was.
  if (s.texture) s.textureWidthScale = static_cast<double>(s.texture->width) * 0.001;
  s.msaaSamples = 4;
  s.repeatEdge = true;
  s.twoPassBlur = true;
  s.silenceWarnings = ParamOn(p[PARAM_SILENCE_WARNINGS]);
  s.warningScale = ParamNumber(p[PARAM_WARNING_SIZE]) * 0.0075;

  PrepareModeSettings(in_data->time_step, p, s);

  s.downsampleX = static_cast<double>(in_data->downsample_x.num) / static_cast<double>(in_data->downsample_x.den);
  // Must follow the downsample above: with downsample 1/2, 2.0 becomes 4.0.
  s.textureWidthScale = s.textureWidthScale / s.downsampleX;
  s.tracking = ParamNumber(p[PARAM_TRACKING]) * 0.1;
  // The point is 16.16 fixed point: 6553600 becomes 100.0.
  s.positionX = static_cast<double>(p[PARAM_POSITION].u.td.x_value) / 65536.0;
  s.positionY = static_cast<double>(p[PARAM_POSITION].u.td.y_value) / 65536.0;
  s.uniformScale = ParamNumber(p[PARAM_UNIFORM_SCALE]) * 0.01;
  s.digitHeight = ParamNumber(p[PARAM_HEIGHT]) * 0.001;
  // The same Height parameter is scaled twice: 50 gives 0.05 for digits and 0.5 for text.
  s.textHeight = ParamNumber(p[PARAM_HEIGHT]) * 0.01;
  s.perspective = ParamNumber(p[PARAM_PERSPECTIVE]) * 0.0099;
  s.featherRadius = ParamNumber(p[PARAM_FEATHER_RADIUS]) * 0.01;
  s.viewFeatherMap = ParamOn(p[PARAM_VIEW_FEATHER_MAP]);
  s.backgroundOpacity = ParamNumber(p[PARAM_BACKGROUND_OPACITY]) * 0.01;

  err.Then([&] {
    return suites.Get<PF_ColorParamSuite1>().PF_GetFloatingPointColorFromColorDef(
        in_data->effect_ref, &slots[PARAM_BACKGROUND_COLOR], &s.backgroundColor);
  });

  s.blurSamples = static_cast<std::int32_t>(ParamNumber(p[PARAM_MOTION_BLUR_SAMPLES]));
  // Multiplying by downsampleX undoes the division above, so amount 50 at width scale 2.0 gives 40
  // at any downsample.
  s.blurScale = ParamNumber(p[PARAM_MOTION_BLUR_AMOUNT]) * 0.4 * s.textureWidthScale * s.downsampleX;

  // Blur is sampled once after any earlier error, and also when the layer or comp has motion blur
  // off.
  if (!err.ok()) {
    s.blurSamples = 1;
  } else {
    bool on = false;
    err.Then([&] { return IsMotionBlurOn(in_data, on); });
    if (!on) s.blurSamples = 1;
  }

  if (s.mode != MODE_NUMBERS) {
    // keyCount is reset before the text keys are read; Numbers mode reads its own keys instead.
    s.keyCount = 0;
    err.Then([&] { return EvaluateTextKeys(in_data, s); });
  }

  if (s.texture) {
    s.heightRatio = static_cast<double>(s.texture->height) / static_cast<double>(s.output->height);
    // Number columns are built only with a texture. They need blurScale, which is set above.
    if (s.mode == MODE_NUMBERS) BuildNumberSamples(in_data, s, err);
  }
  return err.err();
}
