/*
 * Declares every parameter to the host during parameter set-up, from the rows of kParamRows in row
 * order. Each row becomes a zeroed PF_ParamDef: the common fields and flags are set first, then
 * FillKindPart fills in the part for that type. The six GPU information popups take their single
 * item from the GL texts that global set-up recorded, read once through ReadGpuTexts. Right after
 * the banner row is added, the effect registers for its custom UI events.
 */
#include "effect/params_setup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "effect/param_table.h"
#include "effect/version.h"
#include "render/global_data.h"

namespace {

// The single items of the six read-only GPU information popups.
struct GpuTexts {
  std::string version, vendor, renderer, glsl;
  // Without global data the two counts show "0", the same as a zero-filled record would.
  std::string maxTextureSize = "0", maxSamples = "0";
};

// A driver's text is shown whole as its popup's one item, whatever it holds: the host splits
// popup items at "|" and makes a separator row of an item that begins with "(-".
std::string OnePopupItem(std::string text) {
  // Example: "A|B" becomes "A/B", one item instead of two.
  std::replace(text.begin(), text.end(), '|', '/');
  // rfind from position 0 tests only the prefix: "(-x" becomes " (-x", and any other text returns
  // unchanged.
  if (text.rfind("(-", 0) != 0) return text;
  // Appended to a fresh string: GCC 12 misreads insert(0, ...) at -O2 and up as an overlapping copy.
  std::string shown(1, ' ');
  shown += text;
  return shown;
}

GpuTexts ReadGpuTexts(const GlobalData* data) {
  GpuTexts t;
  if (data) {
    t.version = OnePopupItem(data->glVersion);
    t.vendor = OnePopupItem(data->glVendor);
    t.renderer = OnePopupItem(data->glRenderer);
    t.glsl = OnePopupItem(data->glslVersion);
    t.maxSamples = std::to_string(data->maxSamples);
    t.maxTextureSize = std::to_string(data->maxTextureSize);
  }
  // Only the version text tells whether there was a context.
  if (t.version.empty()) t.glsl = t.renderer = t.vendor = t.version = "NULL";
  return t;
}

// The pointers live as long as t, and in HandleParamsSetup gpu outlives every add_param that reads
// them. Rows other than the six get an empty string, so the text handed on is never null.
const char* GpuItem(const GpuTexts& t, ParamIndex index) {
  switch (index) {
    case PARAM_GPU_VENDOR: return t.vendor.c_str();
    case PARAM_GPU_RENDERER: return t.renderer.c_str();
    case PARAM_GL_VERSION: return t.version.c_str();
    case PARAM_SHADER_VERSION: return t.glsl.c_str();
    case PARAM_MAX_TEXTURE_SIZE: return t.maxTextureSize.c_str();
    case PARAM_MAX_MULTISAMPLING: return t.maxSamples.c_str();
    default: return "";
  }
}

// One more item than there are "|" separators: "A|B|C" gives 3 and an empty string gives 1.
A_short CountPopupItems(const char* items) {
  A_short n = 1;
  for (const char* c = items; *c; ++c) n += (*c == '|');
  return n;
}

// In 16.16 fixed point, 25 << 16 is 25.0.
constexpr PF_Fixed kPointDefault = 25 << 16;  // 25 percent of the layer

void FillKindPart(const ParamRow& row, const char* text, PF_ParamDef& def) {
  switch (row.kind) {
    case PF_Param_FLOAT_SLIDER: {
      PF_FloatSliderDef& f = def.u.fs_d;
      f.value = row.dflt;
      // The default is narrowed to the float type, while the value stays a double.
      f.dephault = static_cast<A_FpShort>(row.dflt);
      f.valid_min = row.validMin;
      f.valid_max = row.validMax;
      f.slider_min = row.sliderMin;
      f.slider_max = row.sliderMax;
      f.precision = row.precision;
      f.display_flags = row.percent ? PF_ValueDisplayFlag_PERCENT : PF_ValueDisplayFlag_NONE;
      f.curve_tolerance = 0.05f;
      break;
    }
    case PF_Param_SLIDER: {
      PF_SliderDef& s = def.u.sd;
      s.value = s.dephault = static_cast<A_long>(row.dflt);
      s.valid_min = static_cast<A_long>(row.validMin);
      s.valid_max = static_cast<A_long>(row.validMax);
      s.slider_min = static_cast<A_long>(row.sliderMin);
      s.slider_max = static_cast<A_long>(row.sliderMax);
      break;
    }
    case PF_Param_POPUP:
      def.u.pd.value = static_cast<A_long>(row.dflt);
      def.u.pd.dephault = static_cast<A_short>(row.dflt);
      def.u.pd.num_choices = CountPopupItems(text);
      def.u.pd.u.namesptr = text;
      break;
    case PF_Param_CHECKBOX:
      def.u.bd.value = def.u.bd.dephault = static_cast<A_long>(row.dflt);
      def.u.bd.u.nameptr = text;
      break;
    case PF_Param_BUTTON:
      def.u.button_d.value = 0;
      def.u.button_d.u.namesptr = text;
      break;
    case PF_Param_LAYER:
      def.u.ld.dephault = PF_LayerDefault_NONE;
      break;
    case PF_Param_COLOR:
      // PF_Pixel8 holds alpha, red, green, blue, so this is opaque black.
      def.u.cd.value = def.u.cd.dephault = PF_Pixel8{255, 0, 0, 0};
      break;
    case PF_Param_POINT:
      def.u.td.x_value = def.u.td.x_dephault = kPointDefault;
      def.u.td.y_value = def.u.td.y_dephault = kPointDefault;
      break;
    case PF_Param_ARBITRARY_DATA:
      // The id is the row's disk id narrowed to a short; the control gets a 190 by 100 area of its
      // own to draw in.
      def.u.arb_d.id = static_cast<A_short>(row.diskId);
      def.ui_flags = PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL;
      def.ui_width = 190;
      def.ui_height = 100;
      break;
    default:
      break;
  }
}

// PARAM_ROW_DISABLED is not mapped here; HandleParamsSetup puts it into ui_flags.
A_long ParamFlags(unsigned rowFlags) {
  A_long flags = 0;
  if (rowFlags & PARAM_ROW_CANNOT_TIME_VARY) flags |= PF_ParamFlag_CANNOT_TIME_VARY;
  if (rowFlags & PARAM_ROW_START_COLLAPSED) flags |= PF_ParamFlag_START_COLLAPSED;
  if (rowFlags & PARAM_ROW_SUPERVISE) flags |= PF_ParamFlag_SUPERVISE;
  if (rowFlags & PARAM_ROW_SKIP_REVEAL) flags |= PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN;
  return flags;
}

}  // namespace

PF_Err HandleParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
  const GpuTexts gpu = ReadGpuTexts(PeekGlobalData(out_data->global_data));
  const std::string productName = ProductVersionText();
  PF_Err registration = PF_Err_NONE;

  for (const ParamRow& row : kParamRows) {
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.uu.id = row.diskId;
    def.param_type = row.kind;
    def.flags = ParamFlags(row.flags);
    if (row.flags & PARAM_ROW_DISABLED) def.ui_flags |= PF_PUI_DISABLED;
    // A row without a name takes the versioned product text.
    in_data->utils->ansi.strcpy(def.name, row.name ? row.name : productName.c_str());
    FillKindPart(row, row.text ? row.text : GpuItem(gpu, row.index), def);

    // Index -1 appends the parameter; the first failing add ends set-up with its error.
    if (PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) return err;

    // Registration follows the banner's add; its error is kept and returned only after every row
    // has been added.
    if (row.index == PARAM_BANNER) {
      PF_CustomUIInfo ui;
      std::memset(&ui, 0, sizeof ui);
      ui.events = PF_CustomEFlag_EFFECT;
      registration = in_data->inter.register_ui(in_data->effect_ref, &ui);
    }
  }
  // One more than the row count: it includes parameter 0, which has no row because kParamRows
  // starts at 1.
  out_data->num_params = PARAM_COUNT;
  return registration;
}
