// The stand-in host with the effect applied, for the animation model: parameter values, frame
// times, in-data at a frame and a render state laid out by the mode settings.
#pragma once

#include <string>

#include "animation/mode_settings.h"
#include "animation/render_state.h"
#include "host_fixture.h"

class AnimationFixture : public HostFixture {
 protected:
  AnimationFixture() : HostFixture({.applied = true}) {}

  hostsim::HostTime Frame(double frame) const { return hostsim::HostTime::Frame(*comp, frame); }
  double Seconds(double frame) const { return frame / comp->frameRate; }
  PF_InData InData(double frame) { return host->MakeInData(instance, Frame(frame)); }
  void AddKey(double frame, const std::u16string& text) { layer->AddMarker(Seconds(frame), text); }

  // The mode's layout from the instance's parameters, as render preparation makes it.
  RenderState Layout(int mode, double frame = 0) {
    Set(PARAM_MODE, mode);
    hostsim::ParamArray params(*instance, Frame(frame));
    RenderState s;
    s.mode = mode;
    PrepareModeSettings(Frame(frame).step, &params[0], s);
    return s;
  }

  // Every reference, value, handle and suite the effect obtained has been given back.
  void ExpectNothingHeld(const std::string& label = "") {
    EXPECT_EQ(host->aegp().effects.Live(), 0u) << label;
    EXPECT_EQ(host->aegp().streams.Live(), 0u) << label;
    EXPECT_EQ(host->aegp().markers.Live(), 0u) << label;
    EXPECT_EQ(host->aegp().memory.Live(), 0u) << label;
    EXPECT_EQ(host->suites().TotalOutstanding(), 0) << label;
    EXPECT_TRUE(host->warnings().empty()) << label;
  }
};
