#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/global_data.h"
#include "host/param_table.h"
#include "host_fixture.h"

namespace {

class ParamsSetup : public HostFixture {
 protected:
  // Runs parameter set-up directly, with the global-data handle the test chooses.
  PF_Err RunSetup(PF_Handle globalData, PF_OutData* outResult = nullptr) {
    PF_OutData out = host->MakeOutData();
    out.global_data = globalData;
    PF_InData in = host->MakeInData(nullptr, {});
    PF_Err err = host->entry()(PF_Cmd_PARAMS_SETUP, &in, &out, nullptr, nullptr, nullptr);
    if (outResult) *outResult = out;
    return err;
  }

  std::string PopupItem(const hostsim::Stream& s) { return s.itemsText; }
};

TEST_F(ParamsSetup, DeclaresEveryRowWithItsDiskIdKindAndName) {
  hostsim::EffectInstance& fx = Apply();
  ASSERT_EQ(host->lastParamsSetupResult(), 0);
  ASSERT_EQ(host->declaredParamCount(), 151);
  ASSERT_EQ(fx.streams.size(), 151u);
  EXPECT_EQ(host->customUIRegistrations(), 1);

  std::set<A_long> diskIds;
  for (int i = 1; i < PARAM_COUNT; ++i) {
    const PF_ParamDef& d = fx.streams[i].def;
    const ParamRow& row = ParamRowAt(static_cast<ParamIndex>(i));
    EXPECT_EQ(d.uu.id, row.diskId) << i;
    EXPECT_EQ(d.param_type, row.kind) << i;
    EXPECT_TRUE(diskIds.insert(d.uu.id).second) << "disk id " << d.uu.id << " repeats";
  }
  EXPECT_EQ(fx.streams[PARAM_SOURCE_TEXTURE].def.uu.id, 1);
  EXPECT_EQ(fx.streams[PARAM_MODE].def.uu.id, 46);
  EXPECT_STREQ(fx.streams[PARAM_PRODUCT_PAGE].def.name, "Numbrell v1.1.0");
  EXPECT_STREQ(fx.streams[PARAM_NOTE_PRESS_CREATE].def.name, "press \"Create\" below.");
  EXPECT_EQ(fx.streams[PARAM_ORDER_MODIFIER].itemsText, "None|(-|Reverse|Random|Increment|(-|Inside Out|Outside In");
  EXPECT_EQ(fx.streams[PARAM_ORDER_MODIFIER].def.u.pd.num_choices, 8);
  EXPECT_EQ(fx.streams[PARAM_MSAA].def.u.pd.num_choices, 1);
}

TEST_F(ParamsSetup, KindSpecificFields) {
  hostsim::EffectInstance& fx = Apply();
  const auto& number = fx.streams[PARAM_NUMBER].def.u.fs_d;
  EXPECT_EQ(number.valid_min, -1e12f);
  EXPECT_EQ(number.valid_max, 1e12f);
  EXPECT_EQ(static_cast<double>(number.valid_max), 999999995904.0);  // single-precision limit
  EXPECT_EQ(number.slider_min, -100.f);
  EXPECT_EQ(number.precision, 4);
  EXPECT_FLOAT_EQ(number.curve_tolerance, 0.05f);

  struct StaggerCase {
    ParamIndex index;
    float validMin;
  };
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
  GlobalData blank{};
  void* pointer = &blank;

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
  const Case cases[] = {
      {"no handle", nullptr, "NULL", "NULL", "NULL", "NULL", "0", "0"},
      {"all-zero record", &pointer, "NULL", "NULL", "NULL", "NULL", "0", "0"},
      {"version set, renderer empty", &versionPointer, "Mesa", "", "4.5 (Core Profile)", "", "16384", "4"},
  };
  for (const Case& c : cases) {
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
      EXPECT_EQ(item.find('|'), std::string::npos) << c.text << " split into several items";
      EXPECT_NE(item.rfind("(-", 0), 0u) << c.text << " shown as a separator";
      EXPECT_EQ(popup.def.u.pd.num_choices, 1) << c.text;
      for (const char* piece : c.kept) EXPECT_NE(item.find(piece), std::string::npos) << c.text << ": " << piece;
    }
  }
}

TEST_F(ParamsSetup, AddParamErrorStopsTheDeclaration) {
  host->faults().Fail("add_param", PF_Err_OUT_OF_MEMORY, /*after=*/14);
  PF_OutData out;
  EXPECT_EQ(RunSetup(nullptr, &out), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(host->faults().Calls("add_param"), 15);  // rows 1 .. 15, the last refused
  EXPECT_EQ(out.num_params, 0);                      // not set
}

TEST_F(ParamsSetup, RegistrationErrorIsReturnedAfterEveryRow) {
  host->faults().Fail("register_ui", PF_Err_INTERNAL_STRUCT_DAMAGED);
  PF_OutData out;
  EXPECT_EQ(RunSetup(nullptr, &out), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(host->faults().Calls("add_param"), 150);
  EXPECT_EQ(out.num_params, 151);
}

}  // namespace
