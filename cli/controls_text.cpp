/*
 * Renders the effect-controls panel as text. ControlsText walks the streams in order, keeping an
 * indent depth and a stack of hidden flags for open groups. Each control line joins its name,
 * Describe's type, default and range summary, and CurrentValue's present value, then the disabled
 * and hidden marks.
 */
#include "cli/controls_text.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "hostsim/scene/shown_text.h"

namespace numbrell_cli {
namespace {

// The effect's own words, whole: they are its, not the user's, and a panel shows them all.
std::string EffectWords(const std::string& text) { return hostsim::QuotedText(text, hostsim::kShownWhole); }

// %g keeps at most six significant digits and drops trailing zeros: 0.5 gives "0.5" and 1234567
// gives "1.23457e+06". 48 bytes holds any %g of a double.
std::string Num(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Returns an empty summary for parameter types not listed, so such a control's line ends after its
// name.
std::string Describe(const hostsim::Stream& s) {
  const PF_ParamDef& d = s.def;
  switch (d.param_type) {
    case PF_Param_FLOAT_SLIDER: {
      const auto& f = d.u.fs_d;
      std::string pct = (f.display_flags & PF_ValueDisplayFlag_PERCENT) ? "%" : "";
      return "float  default " + Num(f.value) + pct + "  range " + Num(f.valid_min) + " .. " + Num(f.valid_max) +
             "  slider " + Num(f.slider_min) + " .. " + Num(f.slider_max) + "  precision " + Num(f.precision);
    }
    case PF_Param_SLIDER:
      return "slider  default " + Num(d.u.sd.value) + "  range " + Num(d.u.sd.valid_min) + " .. " +
             Num(d.u.sd.valid_max) + "  slider " + Num(d.u.sd.slider_min) + " .. " + Num(d.u.sd.slider_max);
    case PF_Param_POPUP:
      return "popup  default " + Num(d.u.pd.dephault) + "  items " + EffectWords(s.itemsText);
    case PF_Param_CHECKBOX:
      return std::string("checkbox  default ") + (d.u.bd.dephault ? "on" : "off") +
             (s.itemsText.empty() ? "" : "  label " + EffectWords(s.itemsText));
    case PF_Param_BUTTON:
      return "button  " + EffectWords(s.itemsText);
    case PF_Param_COLOR: {
      const PF_Pixel8& c = d.u.cd.dephault;
      return "colour  default argb(" + Num(c.alpha) + ", " + Num(c.red) + ", " + Num(c.green) + ", " +
             Num(c.blue) + ")";
    }
    case PF_Param_POINT:
      // Point defaults are fixed-point with 16 fraction bits, so 3276800 / 65536 gives 50, shown
      // as "50%".
      return "point  default " + Num(d.u.td.x_dephault / 65536.0) + "%, " + Num(d.u.td.y_dephault / 65536.0) + "%";
    case PF_Param_LAYER:
      return "layer  default none";
    case PF_Param_ARBITRARY_DATA:
      return "custom control " + Num(d.ui_width) + " x " + Num(d.ui_height);
    default:
      return "";
  }
}

// The control's current value, as the panel shows it; empty for controls without one.
std::string CurrentValue(const hostsim::EffectInstance& instance, const hostsim::Stream& s) {
  // Read once for every type; types that fall to the default case ignore it.
  const double v = s.value.one();
  switch (s.def.param_type) {
    case PF_Param_FLOAT_SLIDER:
    case PF_Param_SLIDER:
      return s.keyframes.empty() ? Num(v) : Num(v) + " (keyframed)";
    case PF_Param_POPUP: {
      // Items are the '|'-separated itemsText, numbered from 1. With "Red|Green|Blue" and value 2,
      // the loop returns "Green". A value with no matching item falls back to the bare number.
      std::istringstream items(s.itemsText);
      std::string item;
      for (int n = 1; std::getline(items, item, '|'); ++n)
        if (n == static_cast<int>(v)) return EffectWords(item);
      return Num(v);
    }
    case PF_Param_CHECKBOX:
      return v != 0 ? "on" : "off";
    case PF_Param_LAYER: {
      // Without the instance's layer or its composition, no lookup happens and the value reads
      // "none".
      const hostsim::Layer* chosen =
          instance.layer && instance.layer->parentComp ? instance.layer->parentComp->FindLayer(static_cast<A_long>(v)) : nullptr;
      // A texture layer is named after its file, which the scene names.
      return chosen ? hostsim::QuotedText(chosen->name) : "none";
    }
    default:
      return "";
  }
}

}  // namespace

std::string ControlsText(const hostsim::EffectInstance& instance) {
  std::ostringstream out;
  int depth = 0;
  // Whether each open group is hidden; a hidden group hides all it holds.
  std::vector<bool> hiddenGroups;
  // Stream 0 is skipped, so the listing starts at the first control.
  for (size_t i = 1; i < instance.streams.size(); ++i) {
    const hostsim::Stream& s = instance.streams[i];
    const PF_ParamDef& d = s.def;
    if (d.param_type == PF_Param_GROUP_END) {
      // An unmatched group end leaves depth and the stack unchanged rather than letting them go
      // below empty.
      if (depth > 0) --depth;
      if (!hiddenGroups.empty()) hiddenGroups.pop_back();
      continue;
    }
    // A group's pushed flag already includes its parents' hidden state, so one hidden ancestor
    // marks everything nested below it.
    const bool hidden = (s.dynamicFlags & AEGP_DynStreamFlag_HIDDEN) ||
                        std::find(hiddenGroups.begin(), hiddenGroups.end(), true) != hiddenGroups.end();
    if (d.param_type == PF_Param_GROUP_START) hiddenGroups.push_back(hidden);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    const std::string name = hostsim::ShownText(d.name, hostsim::kShownWhole);
    if (d.param_type == PF_Param_GROUP_START) {
      // A named group start followed at once by its end holds nothing, so it is printed as a
      // one-line note. Its depth is still raised here, and the following end lowers it again.
      const bool message = i + 1 < instance.streams.size() &&
                           instance.streams[i + 1].def.param_type == PF_Param_GROUP_END && !name.empty();
      if (message) {
        line += "note  \"" + name + "\"";
      } else {
        // "> " marks a group that starts collapsed and "v " one that starts open; an unnamed group
        // is shown as a spacer.
        line += (d.flags & PF_ParamFlag_START_COLLAPSED ? "> " : "v ") + (name.empty() ? "(spacer)" : name) +
                (d.flags & PF_ParamFlag_START_COLLAPSED ? "  (collapsed)" : "");
      }
      ++depth;
    } else {
      line += (name.empty() ? "(unnamed)" : name) + "  " + Describe(s);
      if (const std::string value = CurrentValue(instance, s); !value.empty()) line += "  = " + value;
    }
    if (d.ui_flags & PF_PUI_DISABLED) line += "  [disabled]";
    if (hidden) line += "  [hidden]";
    out << line << "\n";
  }
  return out.str();
}

}  // namespace numbrell_cli
