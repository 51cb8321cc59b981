// A scene for tests of the effect library's lifetime and of its threads' GL state: the host loads the effect and sets it up when
// it is made, and sets it down and unloads it when it goes.
#pragma once

#include "tests/host_fixture.h"

// A Numbers counter over an opaque background with the warnings silenced: a frame is drawn on
// exactly when the pass ran.
struct CounterScene : HostScene {
  CounterScene() : HostScene({.width = 64, .height = 32, .duration = 1.0, .textureSize = 100, .applied = true}) {
    Set(PARAM_MODE, MODE_NUMBERS);
    Set(PARAM_SOURCE_TEXTURE, texture->id);
    Set(PARAM_BACKGROUND_OPACITY, 100);
    Set(PARAM_SILENCE_WARNINGS, 1);
  }
  // Renders one frame on the calling thread.
  hostsim::FrameResult Frame() { return host->RenderFrame(*instance, {}); }
  // Whether a frame has any pixel drawn on.
  static bool Drawn(const hostsim::FrameResult& r) {
    if (!r.output) return false;
    for (int y = 0; y < r.output->height; ++y)
      for (int x = 0; x < r.output->width; ++x)
        if (r.output.Pixel(x, y).alpha != 0) return true;
    return false;
  }
  // Renders one frame on the calling thread, expecting `expected` of it.
  bool FrameDrawn(PF_Err expected = PF_Err_NONE) {
    const hostsim::FrameResult r = Frame();
    EXPECT_EQ(r.renderErr, expected);
    return Drawn(r);
  }
};

