// Image tests of the GPU passes: a generated cell texture whose every cell can be told apart,
// scenes rendered through the stand-in host, and frames compared with images the test composes
// itself. On a mismatch the actual frame is saved as a PNG and the place of the worst pixel told.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/param_index.h"
#include "hostsim/host.h"
#include "hostsim/scene/scene.h"
#include "hostsim/world.h"
#include "tests/host_fixture.h"
#include "tests/temp_path.h"

namespace passimage {

using hostsim::World;

constexpr int kCell = 40;    // texture cell size in pixels
constexpr int kFrame = 2;    // transparent frame inside every cell
constexpr float kTol8 = 2.5f / 255;  // 8-bit read-back, un-premultiply and our premultiply, each rounding

// Cell (c, r) of a grid: red codes the column, green the row, blue runs down the cell, so a
// crop tells which cell it shows and how far it is scrolled; a transparent frame marks the edges.
inline World CellTexture(int columns, int rows) {
  World w(columns * kCell, rows * kCell, PF_PixelFormat_ARGB32);
  for (int y = 0; y < rows * kCell; ++y)
    for (int x = 0; x < columns * kCell; ++x) {
      const int lx = x % kCell, ly = y % kCell;
      if (lx < kFrame || ly < kFrame || lx >= kCell - kFrame || ly >= kCell - kFrame) continue;
      hostsim::WritePixel(*w, x, y,
                          {1.f, (x / kCell + 0.5f) / columns, (y / kCell + 0.5f) / rows,
                           (ly - kFrame + 0.5f) / (kCell - 2 * kFrame)});
    }
  return w;
}

inline std::string TempPath(const std::string& name) { return ProcessTempPath(name).string(); }

// Premultiplied RGBA, the form in which pictures compose and compare.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Rgba> px;
  Image() = default;
  Image(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
  Rgba& at(int x, int y) { return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  const Rgba& at(int x, int y) const {
    return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

inline Rgba Premultiplied(const PF_PixelFloat& p) { return {p.red * p.alpha, p.green * p.alpha, p.blue * p.alpha, p.alpha}; }

// A rectangle of a host world; rows outside wrap around (the passes repeat textures vertically).
inline Image Crop(const PF_EffectWorld& w, int x0, int y0, int width, int height) {
  Image img(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int sy = ((y0 + y) % w.height + w.height) % w.height;
      img.at(x, y) = Premultiplied(hostsim::ReadPixel(w, x0 + x, sy));
    }
  return img;
}

inline Image WholeFrame(const World& w) { return Crop(*w, 0, 0, w->width, w->height); }

// Lays `src` over `dst` with its top-left corner at (x0, y0), premultiplied "over".
inline void PasteOver(Image& dst, const Image& src, int x0, int y0) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      const int dx = x0 + x, dy = y0 + y;
      if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
      const Rgba s = src.at(x, y);
      Rgba& d = dst.at(dx, dy);
      const float k = 1 - s.a;
      d = {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
    }
}

struct Difference {
  float worst = 0;
  int x = -1, y = -1;
  Rgba actual, expected;
};

inline Difference Compare(const Image& actual, const Image& expected) {
  Difference d;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      const Rgba a = actual.at(x, y), e = expected.at(x, y);
      const float m = std::max({std::fabs(a.r - e.r), std::fabs(a.g - e.g), std::fabs(a.b - e.b), std::fabs(a.a - e.a)});
      if (m > d.worst) d = {m, x, y, a, e};
    }
  return d;
}

inline std::string Describe(const Rgba& p) {
  // One format call: a chain of string + here trips GCC 12's false -Wrestrict at -O2 and above.
  char text[128];
  std::snprintf(text, sizeof text, "(%f, %f, %f, %f)", static_cast<double>(p.r), static_cast<double>(p.g),
                static_cast<double>(p.b), static_cast<double>(p.a));
  return text;
}

// The frame matches `expected` within `tolerance` per premultiplied channel; otherwise the frame
// is saved beside the other test files and the worst pixel is named.
inline ::testing::AssertionResult FrameMatches(const World& frame, const Image& expected, float tolerance,
                                               const std::string& name) {
  if (!frame) return ::testing::AssertionFailure() << name << ": no output";
  if (frame->width != expected.width || frame->height != expected.height)
    return ::testing::AssertionFailure() << name << ": frame is " << frame->width << "x" << frame->height;
  const Difference d = Compare(WholeFrame(frame), expected);
  if (d.worst <= tolerance) return ::testing::AssertionSuccess();
  std::string file = name;
  std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  const std::string path = TempPath(file + ".png");
  hostsim::WritePng(*frame, path);
  return ::testing::AssertionFailure() << name << ": differs by " << d.worst << " at (" << d.x << ", " << d.y
                                       << "): got " << Describe(d.actual) << ", want " << Describe(d.expected)
                                       << "; frame saved as " << path;
}

// Rows of a column whose mean alpha is neither clear nor opaque: none where the texture is
// sampled sharply (the cells' frames are whole rows), many where it is smeared vertically.
inline int SmearedRows(const World& frame, int left, int top) {
  int rows = 0;
  for (int y = top; y < top + kCell; ++y) {
    double alpha = 0;
    for (int x = left + 4; x < left + kCell - 4; ++x) alpha += frame.Pixel(x, y).alpha;
    alpha /= kCell - 8;
    rows += alpha > 0.03 && alpha < 0.97;
  }
  return rows;
}

// One stand-in host with a scene: the composition, the counter layer and a texture layer made from
// a generated image. Parameters are set by index afterwards.
class PassScene : public ::testing::Test {
 protected:
  // Also called again inside a test for each case: one host at a time.
  void SetUp() override {
    host.reset();
    host = std::make_unique<hostsim::Host>();
  }
  void TearDown() override {
    for (const std::string& p : files) std::filesystem::remove(p);
  }

  // Scenes that between them make every kind of target a frame draws into: the prepared texture,
  // the column target and its resolve, the blur passes, the perspective map and image, the output
  // copy, and the atlas of Text and Glyphs. The debug views take targets of their own.
  struct TargetScene {
    const char* name;
    const char* mode;
    std::vector<std::pair<int, double>> settings;
    bool debugView = false;
  };
  static std::vector<TargetScene> EveryTargetScene() {
    return {
        {"Numbers, moving with motion blur and perspective", "Numbers", {{PARAM_PERSPECTIVE, 50}}},
        {"Numbers, Input Preprocessed", "Numbers", {{PARAM_DEBUG_VIEW, VIEW_INPUT_PREPROCESSED}}, true},
        {"Text, an atlas per column, motion blur and feather",
         "Text",
         {{PARAM_RANDOMIZE_POSITIONS, 1}, {PARAM_RANDOMIZE_EACH_COLUMN, 1}, {PARAM_FEATHER_RADIUS, 50}}},
        {"Text, Preview Texture", "Text", {{PARAM_PREVIEW_TEXTURE, 1}}, true},
        {"Glyphs, motion blur", "Glyphs", {{PARAM_GLYPHS_TOTAL, 10}}},
    };
  }
  // A fresh host with the scene, moving at frame 15 (of keys at 0 and 30) with motion blur.
  void LoadTargetScene(const TargetScene& c) {
    SetUp();
    const std::string mode = c.mode;
    Load(mode, 160, 80, CellTexture(mode == "Glyphs" ? 1 : 10, 10), true);
    Set(PARAM_MOTION_BLUR_AMOUNT, 500);
    Set(PARAM_COLUMNS, 3);
    KeyAt(PARAM_NUMBER, 0, 0);
    KeyAt(PARAM_NUMBER, 30, 999);
    scene.layer->AddMarker(0, u"123");
    scene.layer->AddMarker(1, u"987");
    for (const auto& [index, value] : c.settings) Set(index, value);
  }

  // mode is "Numbers", "Text" or "Glyphs".
  void Load(const std::string& mode, int width, int height, const World& texture, bool motionBlur = false) {
    const std::string png = TempPath(mode + "_texture_" + std::to_string(files.size()) + ".png");
    hostsim::WritePng(*texture, png);
    files.push_back(png);
    // A scene refuses a texture past the GL's limit before decoding it; the effect's own check of
    // one is reached by loading a stand-in and giving its layer the footage.
    const long limit = GLTextureLimit();
    const bool pastLimit = texture->width > limit || texture->height > limit;
    std::string scenePng = png;
    if (pastLimit) {
      scenePng = TempPath(mode + "_stand_in_" + std::to_string(files.size()) + ".png");
      hostsim::WritePng(*World(1, 1, PF_PixelFormat_ARGB32), scenePng);
      files.push_back(scenePng);
    }
    const std::string json = "{\"composition\": {\"width\": " + std::to_string(width) + ", \"height\": " +
                             std::to_string(height) + ", \"frameRate\": 30, \"duration\": 4, \"motionBlur\": " +
                             (motionBlur ? "true" : "false") + "}, \"texture\": " + nlohmann::json(scenePng).dump() +
                             ", \"parameters\": {\"Mode\": \"" + mode + "\"}}";
    scene = hostsim::LoadSceneText(*host, json, "test scene", ".");
    if (pastLimit) {
      const int param = mode == "Glyphs" ? PARAM_SOURCE_TEXTURE_GLYPH : PARAM_SOURCE_TEXTURE;
      hostsim::Layer* layer = scene.comp->FindLayer(static_cast<A_long>(Param(param).value.one()));
      layer->source = &host->project().AddFootage("texture", png);
    }
    Set(PARAM_BACKGROUND_OPACITY, 0);
  }

  // The largest texture side the effect's GL takes, as everything outside the effect reads it;
  // read once, on a host of its own (one host at a time), before the scene's host is used.
  long GLTextureLimit() {
    static const long limit = [this] {
      host.reset();
      const long found = ProbeMaxTextureSize();
      host = std::make_unique<hostsim::Host>();
      return found;
    }();
    return limit;
  }

  hostsim::Stream& Param(int index) { return scene.instance->streams[static_cast<size_t>(index)]; }
  void Set(int index, double value) { Param(index).value = hostsim::StreamValue::One(value); }
  void SetPoint(int index, double x, double y) { Param(index).value = hostsim::StreamValue{{x, y, 0, 0}}; }
  void KeyAt(int index, int frame, double value) { Param(index).AddKeyframe(frame / 30.0, hostsim::StreamValue::One(value)); }

  hostsim::FrameResult Render(double frame, int bpc) {
    hostsim::FrameRequest request;
    request.frame = frame;
    request.bpc = bpc;
    hostsim::FrameResult r = host->RenderFrame(*scene.instance, request);
    EXPECT_EQ(r.renderErr, PF_Err_NONE);
    return r;
  }

  std::unique_ptr<hostsim::Host> host;
  hostsim::Scene scene;
  std::vector<std::string> files;
};

}  // namespace passimage
