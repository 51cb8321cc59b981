// Every host call of a frame in each mode, of each button, of global set-up and of parameter
// set-up made to fail in turn, suite acquisitions included. Each time the first error must reach
// the host, nothing the effect obtained may stay held, no undo group may stay open, and the next
// frame or command must succeed with the same result as before.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "hostsim/canvas.h"
#include "hostsim/handle_store.h"
#include "render/global_data.h"

namespace {

using hostsim::FrameRequest;
using hostsim::FrameResult;

// A code no part of the effect makes itself, so it can only have come from the failed call.
constexpr A_Err kInjected = 0x5EED;

// What the effect must answer when the named call fails with kInjected; detail names the suite
// of an acquisition.
std::set<PF_Err> Answers(const std::string& call, const std::string& detail) {
  // A suite the host cannot supply: 13 for the world suite (the render preparation and the
  // warnings use no other), 516 for every other.
  if (call == "AcquireSuite") return {detail == "PF World Suite" ? A_Err_MISSING_SUITE : PF_Err_BAD_CALLBACK_PARAM};
  // Suites are released as the handler goes away; the command's result is already decided.
  if (call == "ReleaseSuite") return {PF_Err_NONE};
  // A handle that cannot be made or locked leaves the effect without global data, which is no
  // error (global set-up goes on without GL).
  if (call == "host_new_handle" || call == "host_lock_handle") return {PF_Err_NONE};
  // Calls whose result the effect does not look at: clearing the output before it is drawn (it
  // clears the output itself when that fails) and copying a warning's rows.
  if (call == "fill" || call == "AEGP_IterateGeneric") return {PF_Err_NONE};
  return {kInjected};
}

// Counts of everything the effect can hold in the host.
struct Held {
  std::size_t effects, streams, markers, memory, handles, worlds;
  int suites, openGroups;
  bool operator==(const Held& o) const {
    return effects == o.effects && streams == o.streams && markers == o.markers && memory == o.memory &&
           handles == o.handles && worlds == o.worlds && suites == o.suites && openGroups == o.openGroups;
  }
};

std::ostream& operator<<(std::ostream& out, const Held& h) {
  return out << "effects " << h.effects << ", streams " << h.streams << ", markers " << h.markers << ", memory "
             << h.memory << ", handles " << h.handles << ", worlds " << h.worlds << ", suites " << h.suites
             << ", open undo groups " << h.openGroups;
}

Held HeldBy(hostsim::Host& host) {
  auto& a = host.aegp();
  return {a.effects.Live(),          a.streams.Live(), a.markers.Live(), a.memory.Live(), host.handles().Live(),
          host.worlds().Live(),      host.suites().TotalOutstanding(),   host.undo().openGroups()};
}

// The output's pixels, row padding left out.
std::vector<std::uint8_t> Pixels(const hostsim::World& w) {
  std::vector<std::uint8_t> bytes;
  if (!w) return bytes;
  const std::size_t row = static_cast<std::size_t>(w->width) * hostsim::BytesPerPixel(w.format());
  for (A_long y = 0; y < w->height; ++y) {
    const auto* p = static_cast<const std::uint8_t*>(w->data) + static_cast<std::size_t>(y) * w->rowbytes;
    bytes.insert(bytes.end(), p, p + row);
  }
  return bytes;
}

// Which calls of a run to fail. A loop repeats the same call between the same neighbours (a
// parameter checkout per parameter, a stream per reset entry); rounds on the same kind of
// parameter take the same path, so two of each kind are failed (a layer parameter, a popup and a
// slider each take a path of their own) and the rest left out to keep the sweep quick. Every suite
// acquisition is failed: each is a different suite.
std::vector<bool> WorthFailing(const std::vector<std::string>& calls, const std::vector<std::string>& details) {
  std::map<std::string, int> seen;
  std::vector<bool> worth(calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string before = i > 0 ? calls[i - 1] : "", after = i + 1 < calls.size() ? calls[i + 1] : "";
    worth[i] = calls[i] == "AcquireSuite" || seen[before + "/" + calls[i] + " " + details[i] + "/" + after]++ < 2;
  }
  return worth;
}

class HostFaultSweep : public HostFixture {
 protected:
  // Small frames keep the sweep quick; the texture need not hold characters for the calls.
  HostFaultSweep() : HostFixture({.width = 64, .height = 32, .textureSize = 100, .applied = true}) {}

  // The effect as applied, without keys: each case starts here. One host serves every case, as
  // making a host (and its global GL context) costs more than a case.
  void Reapply() {
    if (pristine.empty()) pristine = instance->streams;
    instance->streams = pristine;
    layer->markers.clear();
    texture->flags &= ~AEGP_LayerFlag_COLLAPSE;
    host->undo().Clear();
  }
  std::vector<hostsim::Stream> pristine;

  // Runs op once cleanly to learn its calls, then once per call with that call failing;
  // faulted(label, err) checks what the failed run left, settle() follows each run without
  // faults, then afterFailure(label) checks the next run.
  void Sweep(const std::string& what, const std::function<PF_Err()>& op,
             const std::function<void(const std::string& label)>& afterFailure,
             const std::function<void()>& settle = [] {},
             const std::function<void(const std::string& label, PF_Err err)>& faulted = nullptr) {
    const Held before = HeldBy(*host);
    host->faults().Record(true);
    ASSERT_EQ(op(), PF_Err_NONE) << what << " without faults";
    host->faults().Record(false);
    settle();
    const std::vector<std::string> calls = host->faults().Recorded();
    const std::vector<std::string> details = host->faults().RecordedDetails();
    ASSERT_FALSE(calls.empty()) << what;
    const std::vector<bool> worth = WorthFailing(calls, details);
    for (std::size_t k = 1; k <= calls.size(); ++k) {
      if (!worth[k - 1]) continue;
      host->faults().FailNth(static_cast<long>(k), kInjected);
      const PF_Err err = op();
      const std::string failed = host->faults().NthFailed(), detail = host->faults().NthFailedDetail();
      host->faults().Clear();
      const std::string label =
          what + ", call " + std::to_string(k) + " (" + failed + (detail.empty() ? "" : ", " + detail) + ") failing";
      failedPaths.insert(failed + (detail.empty() ? "" : ", " + detail));
      if (faulted && !failed.empty()) faulted(label, err);
      settle();
      if (failed.empty()) {
        ADD_FAILURE() << label << ": fewer host calls than without faults";
        break;
      }
      const auto own = answers.find(failed);
      EXPECT_EQ((own != answers.end() ? own->second : Answers(failed, detail)).count(err), 1u) << label << " gave " << err;
      EXPECT_EQ(HeldBy(*host), before) << label;
      afterFailure(label);
      if (HasFailure()) return;  // one broken case is enough to read
    }
  }

  // Answers of the operation being swept that differ from Answers().
  std::map<std::string, std::set<PF_Err>> answers;
  // Every call failed so far, with its detail.
  std::set<std::string> failedPaths;
};

TEST_F(HostFaultSweep, FramesInEveryMode) {
  struct Case {
    const char* what;
    Mode mode;
    bool texture;
    bool keys;
    int view = 2;          // "Final Result"; 1 shows the preprocessed texture instead
    bool preview = false;  // Text's atlas preview
  };
  const Case cases[] = {
      {"Numbers", MODE_NUMBERS, true, true},
      {"Text", MODE_TEXT, true, true},
      {"Glyphs", MODE_GLYPHS, true, true},
      {"Text with warnings", MODE_TEXT, false, false},
      {"Numbers, the preprocessed texture shown", MODE_NUMBERS, true, true, 1},
      {"Text, the preprocessed texture shown", MODE_TEXT, true, true, 1},
      {"Text, its atlas previewed", MODE_TEXT, true, true, 2, true},
  };
  // Half-opaque colour in the texture: a view of it left premultiplied differs from the right one.
  auto& textureComp = static_cast<hostsim::Composition&>(*texture->source);
  hostsim::Solid& half = host->project().AddSolid("Half", 100, 100, {0.9, 0.6, 0.3});
  textureComp.AddLayer("Half", hostsim::LayerKind::AV, &half).transform.opacity = 50;
  for (const Case& c : cases) {
    Reapply();
    Set(PARAM_MODE, c.mode);
    Set(PARAM_DEBUG_VIEW, c.view);
    Set(PARAM_PREVIEW_TEXTURE, c.preview ? 1 : 0);
    // A coloured background at half opacity: a frame left premultiplied differs from the right one.
    Set(PARAM_BACKGROUND_OPACITY, 50);
    instance->streams[PARAM_BACKGROUND_COLOR].value = hostsim::StreamValue{{1, 1, 1, 0.2}};
    if (c.texture) Set(c.mode == MODE_GLYPHS ? PARAM_SOURCE_TEXTURE_GLYPH : PARAM_SOURCE_TEXTURE, texture->id);
    if (c.keys) {
      layer->AddMarker(0.0, c.mode == MODE_GLYPHS ? u"012" : u"Nbr");
      layer->AddMarker(1.0, c.mode == MODE_GLYPHS ? u"345" : u"Ani");
      instance->streams[PARAM_NUMBER].AddKeyframe(0.0, hostsim::StreamValue::One(0));
      instance->streams[PARAM_NUMBER].AddKeyframe(1.0, hostsim::StreamValue::One(1234));
    }
    FrameRequest request;
    request.frame = 12;
    const auto render = [&](FrameResult* out = nullptr) {
      FrameResult r = host->RenderFrame(*instance, request);
      const PF_Err err = r.preRenderErr ? r.preRenderErr : r.renderErr;
      if (out) *out = std::move(r);
      return err;
    };
    FrameResult first;
    ASSERT_EQ(render(&first), PF_Err_NONE) << c.what;
    const std::vector<std::uint8_t> expected = Pixels(first.output);
    ASSERT_FALSE(expected.empty());
    const std::vector<std::uint8_t> cleared(expected.size(), 0);  // transparent black
    ASSERT_FALSE(expected == cleared) << c.what << ": the frame shows something";
    FrameResult last;
    const auto renderKeeping = [&] { return render(&last); };
    // A failure the host is told of leaves the frame cleared or as drawn (a failure after the
    // pass), or never hands the frame out; one it is not told of leaves exactly the frame drawn
    // without it. Never anything between.
    const auto faultedFrame = [&](const std::string& label, PF_Err err) {
      if (err != PF_Err_NONE) {
        if (last.output) {
          const std::vector<std::uint8_t> got = Pixels(last.output);
          EXPECT_TRUE(got == cleared || got == expected) << label << ": the failed frame is neither cleared nor right";
        }
      } else {
        ASSERT_TRUE(last.output) << label;
        EXPECT_TRUE(Pixels(last.output) == expected) << label << ": the frame differs although no error was returned";
      }
    };
    Sweep(std::string("frame, ") + c.what, renderKeeping, [&](const std::string& label) {
      FrameResult next;
      EXPECT_EQ(render(&next), PF_Err_NONE) << label << ", the next frame";
      EXPECT_TRUE(Pixels(next.output) == expected) << label << ": the next frame differs";
    }, [] {}, faultedFrame);
    if (HasFailure()) return;
  }
  // Checkouts of a layer parameter, the Mode popup and a slider each take a path of their own.
  for (int kind : {PF_Param_LAYER, PF_Param_POPUP, PF_Param_FLOAT_SLIDER})
    EXPECT_EQ(failedPaths.count("checkout_param, param type " + std::to_string(kind)), 1u) << kind;
}

// What a command changes in the host, compared after a clean run.
struct CommandState {
  std::vector<std::vector<double>> values;
  std::vector<std::string> expressions;
  std::vector<std::u16string> markers;
  std::string lastScript, lastPage;
  bool operator==(const CommandState& o) const {
    return values == o.values && expressions == o.expressions && markers == o.markers && lastScript == o.lastScript &&
           lastPage == o.lastPage;
  }
};

TEST_F(HostFaultSweep, EveryButtonAndTheModeChange) {
  const A_long commands[] = {PARAM_PRODUCT_PAGE,   PARAM_FREE_PLUGINS,     PARAM_GET_SUPPORT,
                             PARAM_CREATE_TEXTURE, PARAM_SCALE_TEXTURE_UP, PARAM_SCALE_TEXTURE_DOWN,
                             PARAM_ADD_TEXT_KEY,   PARAM_DUPLICATE_KEY,    PARAM_MODE,
                             PARAM_RESET_NUMBERS,  PARAM_RESET_TEXT,       PARAM_RESET_LAYOUT,
                             PARAM_RESET_ANIMATION, PARAM_RESET_QUALITY};
  for (A_long button : commands) {
    Reapply();
    // Glyphs mode with a texture and a key, every reset parameter away from its default, and the
    // mode just changed: each command has something to do.
    Set(PARAM_MODE, MODE_GLYPHS);
    Set(PARAM_SOURCE_TEXTURE_GLYPH, texture->id);
    if (button != PARAM_MODE) layer->AddMarker(2.0, u"two");
    for (A_long index = PARAM_NUMBER; index <= PARAM_RESET_QUALITY; ++index) {
      hostsim::Stream& s = instance->streams[static_cast<size_t>(index)];
      if (s.def.param_type == PF_Param_FLOAT_SLIDER || s.def.param_type == PF_Param_SLIDER ||
          s.def.param_type == PF_Param_CHECKBOX)
        s.value = hostsim::StreamValue::One(1);
    }
    const std::vector<hostsim::Stream> streams = instance->streams;
    const std::vector<hostsim::Marker> markers = layer->markers;
    const auto restore = [&] {
      instance->streams = streams;
      layer->markers = markers;
      host->undo().Clear();
    };
    const auto state = [&] {
      CommandState s;
      for (const hostsim::Stream& st : instance->streams) {
        s.values.emplace_back(st.value.v.begin(), st.value.v.end());
        s.expressions.push_back(st.expression + (st.expressionEnabled ? " on" : " off"));
      }
      for (const hostsim::Marker& m : layer->markers) s.markers.push_back(m.comment + (m.navigation ? u" nav" : u""));
      if (!host->executedScripts().empty()) s.lastScript = host->executedScripts().back();
      if (!host->openedPages().empty()) s.lastPage = host->openedPages().back();
      return s;
    };
    const auto click = [&] {
      comp->time = 1.0;
      const hostsim::HostTime now = host->CurrentTime(*instance);
      hostsim::ParamArray params(*instance, now);
      PF_UserChangedParamExtra extra{button};
      return host->Send(PF_Cmd_USER_CHANGED_PARAM, instance, now, params.data(), &extra);
    };
    ASSERT_EQ(click(), PF_Err_NONE) << button;
    const CommandState expected = state();
    restore();
    Sweep("button " + std::to_string(button),
          [&] {
            restore();
            return click();
          },
          [&](const std::string& label) {
            restore();
            EXPECT_EQ(click(), PF_Err_NONE) << label << ", the next click";
            EXPECT_TRUE(state() == expected) << label << ": the next click did something else";
            EXPECT_EQ(host->undo().openGroups(), 0) << label;
          });
    if (HasFailure()) return;
  }
  // The reset buttons set streams of every kind of parameter; each kind was failed.
  for (int kind : {PF_Param_POPUP, PF_Param_FLOAT_SLIDER, PF_Param_CHECKBOX})
    EXPECT_EQ(failedPaths.count("AEGP_SetStreamValue, param type " + std::to_string(kind)), 1u) << kind;
}

// The commands around the buttons: the controls update that follows every change, the banner's
// draw event and About.
TEST_F(HostFaultSweep, ControlsUpdateBannerAndAbout) {
  struct Case {
    const char* what;
    Mode mode;
  };
  for (const Case c : {Case{"controls, Numbers", MODE_NUMBERS}, Case{"controls, Text", MODE_TEXT},
                       Case{"controls, Glyphs", MODE_GLYPHS}}) {
    Reapply();
    Set(PARAM_MODE, c.mode);
    Set(PARAM_SOURCE_TEXTURE, texture->id);
    texture->flags |= AEGP_LayerFlag_COLLAPSE;
    const auto controls = [&] {
      std::vector<std::string> rows;
      for (const hostsim::Stream& st : instance->streams)
        rows.push_back(std::to_string(st.dynamicFlags) + " " + std::to_string(st.def.ui_flags) + " " +
                       std::to_string(st.def.flags));
      return rows;
    };
    const auto update = [&] { return host->UpdateParamsUI(*instance); };
    ASSERT_EQ(update(), PF_Err_NONE) << c.what;
    const std::vector<std::string> expected = controls();
    Sweep(c.what, update, [&](const std::string& label) {
      EXPECT_EQ(update(), PF_Err_NONE) << label << ", the next update";
      EXPECT_TRUE(controls() == expected) << label << ": the controls differ";
    });
    if (HasFailure()) return;
  }

  Reapply();
  // Without host memory for its image the banner cannot draw.
  answers["host_new_handle"] = answers["host_lock_handle"] = {PF_Err_OUT_OF_MEMORY};
  // The custom-UI suite is released in the middle of the draw, and that release counts.
  answers["ReleaseSuite"] = {PF_Err_NONE, kInjected};
  const auto draw = [&] { return host->DrawControl(*instance, PARAM_BANNER, PF_EA_CONTROL, {0, 0, 285, 100}, 400, 160); };
  ASSERT_EQ(draw(), PF_Err_NONE);
  const std::size_t drawn = host->canvas()->drawn().size();
  Sweep(
      "banner", draw,
      [&](const std::string& label) {
        EXPECT_EQ(draw(), PF_Err_NONE) << label << ", the next draw";
        EXPECT_EQ(host->canvas()->drawn().size(), drawn) << label;
        EXPECT_EQ(host->canvas()->images.Live(), 0u) << label;
      },
      [&] { EXPECT_EQ(host->canvas()->images.Live(), 0u); });
  if (HasFailure()) return;

  answers.clear();
  std::string about;
  ASSERT_EQ(host->About(&about), PF_Err_NONE);
  Sweep("About", [&] { return host->About(nullptr); }, [&](const std::string& label) {
    std::string again;
    EXPECT_EQ(host->About(&again), PF_Err_NONE) << label;
    EXPECT_EQ(again, about) << label;
  });
}

TEST_F(HostFaultSweep, GlobalSetup) {
  // A bare host, which has not yet set the effect up: set-up is what is swept.
  host.reset();
  host = std::make_unique<hostsim::Host>();
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  const GlobalData expected = *PeekGlobalData(host->globalData());
  ASSERT_EQ(host->GlobalSetdown(), PF_Err_NONE);
  // Set-down follows without faults; it must cope with whatever set-up left.
  const auto setdown = [&] { EXPECT_EQ(host->GlobalSetdown(), PF_Err_NONE); };
  Sweep("global set-up", [&] { return host->GlobalSetup(); }, [&](const std::string& label) {
    ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE) << label << ", the next set-up";
    const GlobalData* data = PeekGlobalData(host->globalData());
    ASSERT_NE(data, nullptr) << label;
    EXPECT_STREQ(data->glRenderer, expected.glRenderer) << label;
    EXPECT_EQ(data->maxTextureSize, expected.maxTextureSize) << label;
    EXPECT_EQ(data->contextRecord != nullptr, expected.contextRecord != nullptr) << label;
    EXPECT_EQ(host->GlobalSetdown(), PF_Err_NONE) << label;
  }, setdown);
}

TEST_F(HostFaultSweep, ParameterSetup) {
  const auto declared = [&] {
    std::vector<std::string> rows;
    for (const hostsim::Stream& s : host->declaredParams())
      rows.push_back(std::string(s.def.name) + "|" + std::to_string(s.def.uu.id) + "|" + s.itemsText);
    return rows;
  };
  const std::vector<std::string> expected = declared();
  const auto setup = [&] {
    host->ForgetParamsSetup();
    return host->ParamsSetup();
  };
  Sweep("parameter set-up", setup, [&](const std::string& label) {
    EXPECT_EQ(setup(), PF_Err_NONE) << label << ", the next set-up";
    EXPECT_TRUE(declared() == expected) << label << ": declared otherwise";
  });
}

}  // namespace
