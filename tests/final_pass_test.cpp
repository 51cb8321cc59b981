// The final pass on llvmpipe: the feather mask centred on the counter's row, one character cell
// high, hard without a radius and ramped with one; perspective and feather applied to the columns
// of every mode, at any scale and counter row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "drawn_columns.h"
#include "gl_fixture.h"
#include "hostsim/render_threads.h"
#include "pass_image.h"
#include "render/final_pass.h"
#include "render/thread_gl_state.h"
#include "host_fixture.h"

namespace {

using passimage::Image;

class FinalPass : public passimage::PassScene {};

TEST_F(FinalPass, FeatherMapViewShowsTheMaskAroundTheCounterRow) {
  constexpr int kWidth = 160, kHeight = 200, kY = 100;
  const passimage::World texture = passimage::CellTexture(10, 10);
  struct Case {
    double radius;   // "Feather Radius"
    double scale;    // "Uniform Scale"
    double height;   // "Height"
  } cases[] = {{0, 100, 100}, {50, 100, 100}, {100, 100, 200}, {50, 50, 100}};
  for (const Case& c : cases) {
    const std::string name = "radius " + std::to_string(c.radius) + " scale " + std::to_string(c.scale) +
                             " height " + std::to_string(c.height);
    SCOPED_TRACE(name);
    SetUp();
    Load("Numbers", kWidth, kHeight, texture);
    Set(PARAM_VIEW_FEATHER_MAP, 1);
    Set(PARAM_FEATHER_RADIUS, c.radius);
    Set(PARAM_UNIFORM_SCALE, c.scale);
    Set(PARAM_HEIGHT, c.height);
    SetPoint(PARAM_POSITION, 40, kY);
    // Half the band: half of one cell (a tenth of the 400-row texture) times Height, in output
    // heights; the ramp starts (1 - radius) of the way out, its length scaled by Uniform Scale.
    const double half = 400 / 10.0 * c.height / 100 / kHeight * 0.5;
    const double radius = c.radius / 100, scale = c.scale / 100;
    Image want(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      const double distance = std::fabs((y + 0.5) / kHeight - 0.5);
      const double inside = distance <= half ? 1.0 : 0.0;
      const double ramp = 1 - std::clamp((distance - (1 - radius) * half) / scale / (half * radius), 0.0, 1.0);
      const float f = static_cast<float>(radius == 0 ? inside : ramp);
      for (int x = 0; x < kWidth; ++x) want.at(x, y) = {f, f, f, f};
    }
    for (int bpc : {8, 32}) {
      const hostsim::FrameResult r = Render(0, bpc);
      EXPECT_TRUE(passimage::FrameMatches(r.output, want, passimage::kTol8, name + " at " + std::to_string(bpc) + " bits"));
    }
  }
}

// Rows of column x whose alpha shows ink: first and one past the last.
std::pair<int, int> InkRows(const passimage::World& frame, int x) {
  int first = -1, last = -1;
  for (int y = 0; y < frame->height; ++y)
    if (frame.Pixel(x, y).alpha > 0.5f) {
      if (first < 0) first = y;
      last = y + 1;
    }
  return {first, last};
}

TEST_F(FinalPass, PerspectiveSqueezesTheCounterTowardsItsRow) {
  constexpr int kY = 100;
  const passimage::World texture = passimage::CellTexture(10, 10);
  struct Case {
    double perspective;
    int inkAtLeast, inkAtMost;  // rows of ink in a digit column
    const char* why;
  } cases[] = {
      {0, 36, 36, "a cell's 36 rows of ink, untouched"},
      // The map falls from 1 on the row to 0 one cell height away; at full perspective a row
      // d pixels out shows the texel d / (1 - 0.99 d / 40) out, so the ink edge 18 rows out
      // comes in to about 12.5.
      {100, 24, 27, "squeezed to about 25 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SetUp();
    Load("Numbers", 160, 200, texture);
    Set(PARAM_PERSPECTIVE, c.perspective);
    SetPoint(PARAM_POSITION, 40, kY);
    for (int bpc : {8, 32}) {
      const hostsim::FrameResult r = Render(0, bpc);
      ASSERT_TRUE(r.output);
      const auto [first, last] = InkRows(r.output, 40);
      EXPECT_GE(last - first, c.inkAtLeast);
      EXPECT_LE(last - first, c.inkAtMost);
      EXPECT_NEAR((first + last) / 2.0, kY, 1.0) << "centred on the counter's row";
      // On the row itself the image is not moved.
      const passimage::Rgba centre = passimage::Premultiplied(r.output.Pixel(40, kY));
      const passimage::Rgba want = passimage::Premultiplied(texture.Pixel(20, 20));
      EXPECT_NEAR(centre.g, want.g, passimage::kTol8);
      EXPECT_NEAR(centre.b, want.b, 0.03f) << "the texel on the row, up to a row's shift";
    }
  }
}

TEST_F(FinalPass, PerspectiveAndFeatherReshapeTheColumnsAboutTheCounterRow) {
  // Against the same frame with perspective and feather off, row for row. The perspective map is
  // a tent, 1 on the counter's row and 0 from one Height-scaled cell away (texture height / output
  // height x Height / 1000, in output heights); output row y shows the plain frame's row
  // centre + (y - centre) / k with k = 1 + (map - 1) x perspective / Uniform Scale. The feather
  // keeps 1 - radius of half a character's height (the strip height over the character count, x
  // Height) and ramps to 0 over the rest, distances divided by Uniform Scale. The strip of Text
  // and Glyphs is a tenth of the texture per character: a glyph of the 8-glyph texture is 32 rows
  // of it, not 40.
  constexpr int kWidth = 160, kHeight = 200;
  struct Case {
    const char* name;
    const char* mode;
    double perspective, featherRadius, scale, height, positionY;
  } cases[] = {
      {"Numbers, perspective, scale 150 %, above the middle", "Numbers", 100, 0, 150, 100, 70},
      {"Numbers, perspective and feather, scale 50 %, below the middle", "Numbers", 60, 40, 50, 100, 130},
      {"Numbers, feather without the map view, Height 150 %", "Numbers", 0, 50, 100, 150, 80},
      {"Text, perspective, scale 200 %", "Text", 80, 0, 200, 100, 90},
      {"Text, feather, scale 150 %, Height 150 %", "Text", 0, 60, 150, 150, 120},
      {"Glyphs, feather, scale 150 %", "Glyphs", 0, 60, 150, 100, 100},
      {"Glyphs, perspective and feather, Height 200 %", "Glyphs", 50, 30, 100, 200, 110},
  };
  const passimage::World cells = passimage::CellTexture(10, 10), glyphs = passimage::CellTexture(1, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::string mode = c.mode;
    const passimage::World& texture = mode == "Glyphs" ? glyphs : cells;
    Load(mode, kWidth, kHeight, texture);
    int characters = 10;
    if (mode == "Text") {
      for (int i : {PARAM_INCLUDE_NUMBERS, PARAM_INCLUDE_SYMBOLS, PARAM_INCLUDE_LOWERCASE}) Set(i, 0);
      Set(PARAM_INCLUDE_UPPERCASE, 1);
      characters = 27;
    } else if (mode == "Glyphs") {
      Set(PARAM_GLYPHS_TOTAL, 8);
      characters = 8;
    }
    Set(PARAM_COLUMNS, 1);
    scene.layer->AddMarker(0, mode == "Glyphs" ? u"3" : u"K");
    Set(PARAM_UNIFORM_SCALE, c.scale);
    Set(PARAM_HEIGHT, c.height);
    SetPoint(PARAM_POSITION, 40, c.positionY);
    const hostsim::FrameResult plain = Render(0, 32);
    ASSERT_TRUE(plain.output);
    const Image flat = passimage::WholeFrame(plain.output);

    Set(PARAM_PERSPECTIVE, c.perspective);
    Set(PARAM_FEATHER_RADIUS, c.featherRadius);
    const double ht = texture->height, us = c.scale / 100, perspective = c.perspective * 0.0099;
    const double radius = c.featherRadius / 100, centre = c.positionY / kHeight;
    const double reach = ht / kHeight * c.height * 0.001;
    const double strip = mode == "Numbers" ? ht : std::ceil(ht * 0.1 * characters);
    const double half = strip / characters * (c.height / 100) / kHeight * 0.5;
    Image want(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      const double t = (y + 0.5) / kHeight;
      const double map = std::max(t > centre ? (centre + reach - t) / reach : (t - (centre - reach)) / reach, 0.0);
      const double v = perspective > 0 ? centre + (t - centre) / (1 + (map - 1) * perspective / us) : t;
      double f = 1;
      if (radius > 0) f = 1 - std::clamp((std::fabs(v - centre) - (1 - radius) * half) / us / (half * radius), 0.0, 1.0);
      for (int x = 0; x < kWidth; ++x) {
        const passimage::Rgba p = passimage::Sample(flat, (x + 0.5) / kWidth, v, false);
        const auto k = static_cast<float>(f);
        want.at(x, y) = {p.r * k, p.g * k, p.b * k, p.a * k};
      }
    }
    const hostsim::FrameResult r = Render(0, 32);
    EXPECT_TRUE(passimage::FrameMatches(r.output, want, passimage::kTolFiltered, c.name));
  }
}

// The final pass handed a column target: one drawn opaque, or one that could not be made. It runs
// on a host render thread whose state the effect made, as the mode passes leave it.
class FinalPassTarget : public HostFixture {};

TEST_F(FinalPassTarget, AColumnTargetThatWasNotMadeLeavesTheFrameClearAndIsAnError) {
  struct Case {
    const char* name;
    int columnWidth;  // 0: one past the GL's texture size limit
    int msaaSamples;
    bool drawn;
    PF_Err err = -1;  // what the pass returned
    int opaque = -1;  // opaque pixels of the 8 x 4 frame
  } cases[] = {
      {"a made single-sample target", 8, 1, true},
      {"a made four-sample target", 8, 4, true},
      // Its texture has no storage and samples as opaque black.
      {"a single-sample target past the size limit", 0, 1, false},
      {"a four-sample target past the size limit", 0, 4, false},
  };
  ASSERT_EQ(host->GlobalSetup(), PF_Err_NONE);
  ThreadGL gl = ThreadGL::THREAD_GL_UNUSABLE;
  GLenum glError = GL_NO_ERROR;
  hostsim::RenderThreads threads(1);
  threads.Run(0, [&] {
    PF_InData in = host->MakeInData(nullptr, {});  // its premultiply
    in.global_data = host->globalData();
    gl = EnsureThreadGLState(&in);
    const ScopedThreadGLRelease release;
    if (gl != ThreadGL::THREAD_GL_READY) return;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    for (Case& c : cases) {
      hostsim::World output(8, 4, PF_PixelFormat_ARGB32);  // cleared, as smart render leaves it
      HostImage texture(8, 40, 8, 0);
      RenderState rs;
      rs.bitDepth = 8;
      rs.output = output.get();
      rs.texture = &texture.world;
      rs.mode = MODE_NUMBERS;
      rs.characterCount = 10;
      rs.textHeight = 1;
      rs.uniformScale = 1;
      rs.msaaSamples = c.msaaSamples;
      const int columnWidth = c.columnWidth > 0 ? c.columnWidth : limit + 1;
      testing::internal::CaptureStdout();
      FrameBuffer columns = CreateFrameBuffer(columnWidth, 4, false, static_cast<unsigned>(c.msaaSamples), GL_RGBA32F);
      testing::internal::GetCapturedStdout();
      while (glGetError() != GL_NO_ERROR) {
      }
      if (columns.frameBufferId) {
        glBindFramebuffer(GL_FRAMEBUFFER, columns.frameBufferId);
        glClearColor(0, 0, 0, 1);  // opaque black, premultiplied
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
      }
      c.err = RenderFinalPass(&in, rs, columns, PixelRect{0, 0, 8, 4});
      c.opaque = 0;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) c.opaque += output.Pixel(x, y).alpha == 1.0f;
    }
    glError = glGetError();
  });
  ASSERT_EQ(gl, ThreadGL::THREAD_GL_READY);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host's out-of-memory code, so that the host fails the frame rather than keep it blank.
    EXPECT_EQ(c.err, c.drawn ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(c.opaque, c.drawn ? 32 : 0);
  }
  EXPECT_EQ(glError, static_cast<GLenum>(GL_NO_ERROR)) << "GL error after the final pass";
}

}  // namespace
