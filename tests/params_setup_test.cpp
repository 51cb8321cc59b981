/*
 * Tests the effect's parameter set-up through the host fixture, against the golden table of rows.
 * Most tests run set-up via the fixture's Apply and read what the host recorded: each row's disk
 * id, kind, name, flags, group nesting and kind-specific defaults, and the banner's custom UI
 * registration. RunSetup instead calls the entry point directly, so a test can hand in its own
 * global-data handle and check how the GPU information popups read it. A fresh host per case keeps
 * each declaration separate, and the host's fault injection shows how failing add_param and
 * register_ui calls change the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "golden_params.h"
#include "host_fixture.h"
#include "render/global_data.h"

namespace {

// Adds a direct set-up call to the host fixture, for tests that must choose the global-data handle
// themselves.
class ParamsSetup : public HostFixture {
 protected:
  // Runs parameter set-up directly, with the global-data handle the test chooses.
  PF_Err RunSetup(PF_Handle globalData, PF_OutData* outResult = nullptr) {
    // The out data takes the caller's handle, so a test can pass null, a handle to a zeroed
    // record, or a filled record.
    PF_OutData out = host->MakeOutData();
    out.global_data = globalData;
    PF_InData in = host->MakeInData(nullptr, {});
    PF_Err err = host->entry()(PF_Cmd_PARAMS_SETUP, &in, &out, nullptr, nullptr, nullptr);
    // Copied back even when the call fails, so a test can see what set-up left in num_params after
    // an error.
    if (outResult) *outResult = out;
    return err;
  }

  std::string PopupItem(const hostsim::Stream& s) { return s.itemsText; }
};

// The parameter flags and UI flags a row's letters stand for.
void FlagsOf(const char* letters, A_long* flags, A_long* uiFlags) {
  *flags = *uiFlags = 0;
  // Both outputs start at zero, so an empty string means no flags; letters other than T, C, S, R
  // and D add nothing, and D alone goes to the UI flags.
  for (const char* c = letters; *c; ++c) {
    switch (*c) {
      case 'T': *flags |= PF_ParamFlag_CANNOT_TIME_VARY; break;
      case 'C': *flags |= PF_ParamFlag_START_COLLAPSED; break;
      case 'S': *flags |= PF_ParamFlag_SUPERVISE; break;
      case 'R': *flags |= PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN; break;
      case 'D': *uiFlags |= PF_PUI_DISABLED; break;
      default: break;
    }
  }
}

// Popup items are separated by '|', so n bars make n + 1 items: "A|B|C" counts 3, and an empty
// string still counts 1.
int CountItems(const std::string& items) { return 1 + static_cast<int>(std::count(items.begin(), items.end(), '|')); }

// The kind's own part of the record.
void ExpectKindPart(const GoldenParam& g, const hostsim::Stream& s) {
  const PF_ParamDefUnion& u = s.def.u;
  // A row with no text compares against the empty string, so checkboxes and buttons without a
  // label must show none.
  const std::string text = g.text ? g.text : "";
  switch (g.kind) {
    case PF_Param_FLOAT_SLIDER:
      // The value is compared as the golden double; the default and the ranges are compared after
      // rounding to float.
      EXPECT_EQ(u.fs_d.value, g.dflt);
      EXPECT_EQ(u.fs_d.dephault, static_cast<float>(g.dflt));
      EXPECT_EQ(u.fs_d.valid_min, static_cast<float>(g.validMin));
      EXPECT_EQ(u.fs_d.valid_max, static_cast<float>(g.validMax));
      EXPECT_EQ(u.fs_d.slider_min, static_cast<float>(g.sliderMin));
      EXPECT_EQ(u.fs_d.slider_max, static_cast<float>(g.sliderMax));
      EXPECT_EQ(u.fs_d.precision, g.precision);
      // Only a golden display of '%' expects the percent flag; any other mark expects none.
      EXPECT_EQ(u.fs_d.display_flags, g.display == '%' ? PF_ValueDisplayFlag_PERCENT : PF_ValueDisplayFlag_NONE);
      EXPECT_EQ(u.fs_d.curve_tolerance, 0.05f);
      EXPECT_EQ(u.fs_d.fs_flags, 0);
      EXPECT_EQ(u.fs_d.phase, 0.0);
      EXPECT_FALSE(u.fs_d.useExponent);
      EXPECT_STREQ(u.fs_d.value_desc, "");
      break;
    case PF_Param_SLIDER:
      EXPECT_EQ(u.sd.value, g.dflt);
      EXPECT_EQ(u.sd.dephault, g.dflt);
      EXPECT_EQ(u.sd.valid_min, g.validMin);
      EXPECT_EQ(u.sd.valid_max, g.validMax);
      EXPECT_EQ(u.sd.slider_min, g.sliderMin);
      EXPECT_EQ(u.sd.slider_max, g.sliderMax);
      EXPECT_STREQ(u.sd.value_str, "");
      EXPECT_STREQ(u.sd.value_desc, "");
      break;
    case PF_Param_POPUP:
      EXPECT_EQ(u.pd.value, g.dflt);
      EXPECT_EQ(u.pd.dephault, g.dflt);
      // Rows with golden text must match it exactly; rows without it take their one item from the
      // GPU, so only the count is checked.
      if (g.text) {
        EXPECT_EQ(s.itemsText, text);
        EXPECT_EQ(u.pd.num_choices, CountItems(text));
      } else {
        EXPECT_EQ(u.pd.num_choices, 1);  // a GPU information text, whatever the driver says
      }
      break;
    case PF_Param_CHECKBOX:
      EXPECT_EQ(u.bd.value, g.dflt);
      EXPECT_EQ(u.bd.dephault, g.dflt);
      EXPECT_EQ(s.itemsText, text);
      break;
    case PF_Param_BUTTON:
      EXPECT_EQ(u.button_d.value, 0);
      EXPECT_EQ(s.itemsText, text);
      break;
    case PF_Param_LAYER:
      EXPECT_EQ(u.ld.dephault, PF_LayerDefault_NONE);
      break;
    case PF_Param_COLOR:
      // Both the value and the default must be opaque black.
      for (const PF_Pixel8& p : {u.cd.value, u.cd.dephault}) {
        EXPECT_EQ(p.alpha, 255);
        EXPECT_EQ(p.red, 0);
        EXPECT_EQ(p.green, 0);
        EXPECT_EQ(p.blue, 0);
      }
      break;
    case PF_Param_POINT: {
      // The golden default is a whole percent moved into 16.16 fixed point: 25 becomes 25 << 16 =
      // 1638400, used for x and y alike.
      const PF_Fixed percent = static_cast<PF_Fixed>(g.dflt) << 16;
      EXPECT_EQ(u.td.x_value, percent);
      EXPECT_EQ(u.td.y_value, percent);
      EXPECT_EQ(u.td.x_dephault, percent);
      EXPECT_EQ(u.td.y_dephault, percent);
      EXPECT_FALSE(u.td.restrict_bounds);
      break;
    }
    case PF_Param_ARBITRARY_DATA:
      EXPECT_EQ(u.arb_d.id, g.diskId);
      EXPECT_EQ(u.arb_d.dephault, nullptr);
      EXPECT_EQ(u.arb_d.value, nullptr);
      EXPECT_EQ(u.arb_d.refconPV, nullptr);
      break;
    default:
      break;
  }
}

// Saved projects find each value by its disk id and expect the row's kind, range and default.
TEST_F(ParamsSetup, EveryRowAsSavedProjectsKnowIt) {
  // Declares through the fixture; the tests below read what the host recorded from that one
  // declaration.
  Apply();
  ASSERT_EQ(host->lastParamsSetupResult(), 0);
  EXPECT_EQ(host->declaredParamCount(), 151);
  const std::vector<hostsim::Stream>& declared = host->declaredParams();
  // Golden rows start at index 1 and match declared entries by index, so entry 0 has no golden
  // row.
  ASSERT_EQ(declared.size(), golden::kParams.size() + 1);

  // A stack of group-start indices, so a group end can be matched to the innermost open group.
  std::vector<int> open;  // group starts not yet closed, in what the host received
  std::set<A_long> diskIds;
  for (size_t i = 0; i < golden::kParams.size(); ++i) {
    const GoldenParam& g = golden::kParams[i];
    // Golden rows must number 1, 2, 3 and so on in order, or the lookup by index below compares
    // the wrong rows.
    ASSERT_EQ(g.index, static_cast<int>(i) + 1) << "golden rows out of order";
    const hostsim::Stream& s = declared[static_cast<size_t>(g.index)];
    const PF_ParamDef& d = s.def;
    SCOPED_TRACE(testing::Message() << "row " << g.index << " \"" << g.name << "\"");

    EXPECT_EQ(d.uu.id, g.diskId);
    // set::insert returns false for a value already present, which flags a disk id used twice.
    EXPECT_TRUE(diskIds.insert(d.uu.id).second) << "disk id " << d.uu.id << " repeats";
    ASSERT_EQ(d.param_type, g.kind);
    EXPECT_STREQ(d.name, g.name);
    A_long flags = 0, uiFlags = 0;
    FlagsOf(g.flags, &flags, &uiFlags);
    EXPECT_EQ(d.flags, flags);
    // Banner rows get fixed UI flags and a 190 x 100 control, whatever letters the table gives
    // them.
    const bool banner = g.kind == PF_Param_ARBITRARY_DATA;
    EXPECT_EQ(d.ui_flags, banner ? PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL : uiFlags);
    EXPECT_EQ(d.ui_width, banner ? 190 : 0);
    EXPECT_EQ(d.ui_height, banner ? 100 : 0);

    // A group end must name the innermost open group. A start row belongs to its enclosing group
    // and then becomes the group of the rows after it: if row 5 starts a group, rows 6 onward
    // expect group 5 until the end row for 5.
    if (d.param_type == PF_Param_GROUP_END) {
      ASSERT_FALSE(open.empty()) << "an end with no group open";
      EXPECT_EQ(open.back(), g.group) << "closes the wrong group";
      open.pop_back();
    } else {
      EXPECT_EQ(open.empty() ? 0 : open.back(), g.group) << "in the wrong group";
      if (d.param_type == PF_Param_GROUP_START) open.push_back(g.index);
    }
    ExpectKindPart(g, s);
  }
  EXPECT_TRUE(open.empty()) << open.size() << " groups left open";
}

// The banner gets its draw events only when registered once, for the effect controls alone, as
// soon as its row exists and before any later row.
TEST_F(ParamsSetup, CustomUIIsRegisteredForTheBannerRightAfterIt) {
  Apply();
  const auto& registrations = host->customUIRegistrations();
  // Exactly one registration, made when two rows had been declared.
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].rowsBefore, 2);
  const PF_CustomUIInfo& ui = registrations[0].info;
  EXPECT_EQ(ui.events, PF_CustomEFlag_EFFECT);
  // Every comp, layer and preview size and alignment must be zero, since the events ask for the
  // effect controls only.
  for (A_long field : {ui.comp_ui_width, ui.comp_ui_height, ui.comp_ui_alignment, ui.layer_ui_width,
                       ui.layer_ui_height, ui.layer_ui_alignment, ui.preview_ui_width, ui.preview_ui_height,
                       ui.preview_ui_alignment})
    EXPECT_EQ(field, 0);
}

TEST_F(ParamsSetup, KindSpecificFields) {
  hostsim::EffectInstance& fx = Apply();
  const auto& number = fx.streams[PARAM_NUMBER].def.u.fs_d;
  EXPECT_EQ(number.valid_min, -1e12f);
  EXPECT_EQ(number.valid_max, 1e12f);
  // 1e12 has no exact float form; the stored maximum rounds to 999999995904, and the minimum
  // rounds the same way.
  EXPECT_EQ(static_cast<double>(number.valid_max), 999999995904.0);  // single-precision limit
  EXPECT_EQ(number.slider_min, -100.f);
  EXPECT_EQ(number.precision, 4);
  EXPECT_FLOAT_EQ(number.curve_tolerance, 0.05f);

  struct StaggerCase {
    ParamIndex index;
    float validMin;
  };
  // All three staggers share the 100 maximum and the 0 to 1 slider; only the last refuses negative
  // values.
  for (StaggerCase c : {StaggerCase{PARAM_NUMBER_STAGGER, -100}, {PARAM_TIMER_STAGGER, -100}, {PARAM_STAGGER, 0}}) {
    const auto& f = fx.streams[c.index].def.u.fs_d;
    EXPECT_EQ(f.valid_min, c.validMin) << c.index;
    EXPECT_EQ(f.valid_max, 100.f) << c.index;
    EXPECT_EQ(f.slider_min, 0.f) << c.index;
    EXPECT_EQ(f.slider_max, 1.f) << c.index;
  }
  EXPECT_EQ(fx.streams[PARAM_EASING].def.u.pd.dephault, EASING_POW);
  EXPECT_EQ(fx.streams[PARAM_EASING_TYPE].def.u.pd.dephault, EASE_IN_OUT);
  EXPECT_EQ(fx.streams[PARAM_SEPARATOR_WIDTH].def.u.fs_d.display_flags, PF_ValueDisplayFlag_PERCENT);
  EXPECT_EQ(fx.streams[PARAM_OVERSHOOT].def.u.fs_d.dephault, 1.7f);

  const PF_ParamDef& banner = fx.streams[PARAM_BANNER].def;
  EXPECT_EQ(banner.u.arb_d.id, 129);
  EXPECT_EQ(banner.flags, PF_ParamFlag_CANNOT_TIME_VARY);
  EXPECT_EQ(banner.ui_flags, PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL);
  EXPECT_EQ(banner.ui_width, 190);
  EXPECT_EQ(banner.ui_height, 100);

  EXPECT_EQ(fx.streams[PARAM_POSITION].def.u.td.x_dephault, 25 << 16);
  EXPECT_EQ(fx.streams[PARAM_SOURCE_TEXTURE].def.u.ld.dephault, PF_LayerDefault_NONE);
  const PF_Pixel8 black = fx.streams[PARAM_BACKGROUND_COLOR].def.u.cd.dephault;
  EXPECT_EQ(black.alpha, 255);
  EXPECT_EQ(black.red + black.green + black.blue, 0);
  EXPECT_EQ(fx.streams[PARAM_INCLUDE_UPPERCASE].def.u.bd.dephault, 1);
  EXPECT_EQ(fx.streams[PARAM_INCLUDE_UPPERCASE].itemsText, "Uppercase");
  EXPECT_EQ(fx.streams[PARAM_PREVIEW_TEXTURE].itemsText, "");

  const PF_ParamDef& mode = fx.streams[PARAM_MODE].def;
  EXPECT_EQ(mode.flags, PF_ParamFlag_CANNOT_TIME_VARY | PF_ParamFlag_SUPERVISE);
  const PF_ParamDef& vendor = fx.streams[PARAM_GPU_VENDOR].def;
  EXPECT_EQ(vendor.flags, PF_ParamFlag_CANNOT_TIME_VARY);
  EXPECT_EQ(vendor.ui_flags, PF_PUI_DISABLED);
  EXPECT_EQ(fx.streams[PARAM_SOURCE_TEXT_CACHE].def.flags,
            PF_ParamFlag_COLLAPSE_TWIRLY | PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN);
}

TEST_F(ParamsSetup, GpuPopupsWithoutGlInformation) {
  // A zeroed record; its handle is the address of a pointer to it, which is what the cases pass.
  GlobalData blank{};
  void* pointer = &blank;

  // Vendor, version and limits are set, but renderer and shading-language strings stay empty.
  GlobalData versionOnly = blank;
  std::strcpy(versionOnly.glVersion, "4.5 (Core Profile)");
  std::strcpy(versionOnly.glVendor, "Mesa");
  versionOnly.maxSamples = 4;
  versionOnly.maxTextureSize = 16384;
  void* versionPointer = &versionOnly;

  struct Case {
    const char* what;
    PF_Handle handle;
    const char* vendor;
    const char* renderer;
    const char* version;
    const char* glsl;
    const char* maxTexture;
    const char* maxSamples;
  };
  // Both a missing handle and an all-zero record must give "NULL" texts and "0" limits, while the
  // set record shows its empty strings as empty items.
  const Case cases[] = {
      {"no handle", nullptr, "NULL", "NULL", "NULL", "NULL", "0", "0"},
      {"all-zero record", &pointer, "NULL", "NULL", "NULL", "NULL", "0", "0"},
      {"version set, renderer empty", &versionPointer, "Mesa", "", "4.5 (Core Profile)", "", "16384", "4"},
  };
  for (const Case& c : cases) {
    // Drops the previous host before making a fresh one, so each case declares into an empty host.
    host = nullptr;
    MakeHost({});
    ASSERT_EQ(RunSetup(c.handle), 0) << c.what;
    const auto& declared = host->declaredParams();
    ASSERT_EQ(declared.size(), 151u);
    auto item = [&](ParamIndex i) { return declared[i].itemsText; };
    EXPECT_EQ(item(PARAM_GPU_VENDOR), c.vendor) << c.what;
    EXPECT_EQ(item(PARAM_GPU_RENDERER), c.renderer) << c.what;
    EXPECT_EQ(item(PARAM_GL_VERSION), c.version) << c.what;
    EXPECT_EQ(item(PARAM_SHADER_VERSION), c.glsl) << c.what;
    EXPECT_EQ(item(PARAM_MAX_TEXTURE_SIZE), c.maxTexture) << c.what;
    EXPECT_EQ(item(PARAM_MAX_MULTISAMPLING), c.maxSamples) << c.what;
    EXPECT_EQ(declared[PARAM_GPU_VENDOR].def.u.pd.num_choices, 1);
  }
}

// Whatever a driver puts in its strings, each stays the one item of its popup and never
// becomes a separator row.
TEST_F(ParamsSetup, ADriverStringIsOnePopupItemWhateverItHolds) {
  struct Case {
    const char* text;
    std::vector<const char*> kept;  // pieces of the text the item still shows
  };
  // Each case puts bars or a leading "(-" into the driver strings; kept lists text that must still
  // show, so a bar may be replaced but the words around it may not be lost.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6|256 bits)", {"llvmpipe (LLVM 15.0.6", "256 bits)"}},
      {"|", {}},
      {"a||b|", {"a", "b"}},
      {"(-", {"(-"}},
      {"(-Vendor|(-x", {"(-Vendor", "(-x"}},
  };
  for (const Case& c : cases) {
    GlobalData data{};
    std::strcpy(data.glVersion, c.text);
    std::strcpy(data.glVendor, c.text);
    std::strcpy(data.glRenderer, c.text);
    std::strcpy(data.glslVersion, c.text);
    void* pointer = &data;
    host = nullptr;
    MakeHost({});
    ASSERT_EQ(RunSetup(&pointer), 0) << c.text;
    for (ParamIndex index : {PARAM_GPU_VENDOR, PARAM_GPU_RENDERER, PARAM_GL_VERSION, PARAM_SHADER_VERSION}) {
      const hostsim::Stream& popup = host->declaredParams()[index];
      const std::string item = popup.itemsText;
      // rfind with position 0 finds "(-" only at the very start, which is where it would mark a
      // separator row.
      EXPECT_EQ(item.find('|'), std::string::npos) << c.text << " split into several items";
      EXPECT_NE(item.rfind("(-", 0), 0u) << c.text << " shown as a separator";
      EXPECT_EQ(popup.def.u.pd.num_choices, 1) << c.text;
      for (const char* piece : c.kept) EXPECT_NE(item.find(piece), std::string::npos) << c.text << ": " << piece;
    }
  }
}

TEST_F(ParamsSetup, AddParamErrorStopsTheDeclaration) {
  // The first 14 add_param calls succeed and the 15th is refused.
  host->faults().Fail("add_param", PF_Err_OUT_OF_MEMORY, /*after=*/14);
  PF_OutData out;
  EXPECT_EQ(RunSetup(nullptr, &out), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(host->faults().Calls("add_param"), 15);  // rows 1 .. 15, the last refused
  EXPECT_EQ(out.num_params, 0);                      // not set
}

TEST_F(ParamsSetup, RegistrationErrorIsReturnedAfterEveryRow) {
  // Here every registration fails, yet all 150 add_param calls are still made and num_params is
  // still set to 151; the registration error comes back only after the last row.
  host->faults().Fail("register_ui", PF_Err_INTERNAL_STRUCT_DAMAGED);
  PF_OutData out;
  EXPECT_EQ(RunSetup(nullptr, &out), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(host->faults().Calls("add_param"), 150);
  EXPECT_EQ(out.num_params, 151);
}

}  // namespace
