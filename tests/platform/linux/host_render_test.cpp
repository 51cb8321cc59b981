// The stand-in host's pixels: layer rendering, the pixel utilities, multithreaded iteration and
// the render threads, including one the system will not start.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include "tests/host_fixture.h"
#include "hostsim/render/layer_render.h"
#include "hostsim/render/pixel_ops.h"
#include "hostsim/render_threads.h"
#include "hostsim/scene/scene.h"
#include "sdk/aegp_suites.h"
#include "sdk/pf_suites.h"
#include "tests/platform/linux/failing_thread_starts.h"
#include "tests/temp_path.h"

namespace {

using hostsim::World;

// Bounding box of a world's visible pixels, with their alpha summed. The edges start inverted
// (left and top at 1 << 30, right and bottom at -1), so the first visible pixel sets all four. A
// box that sees no such pixel keeps left past right and alphaSum 0.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  double alphaSum = 0;
};

// Where a world has visible pixels inside rect.
Box Coverage(const World& w, int x0, int y0, int x1, int y1) {
  // Pixels with alpha at or below 0.02 are skipped, so faint fringes do not widen the box. Right
  // and bottom are exclusive: one visible pixel at (5, 7) gives left 5, right 6, top 7 and bottom
  // 8.
  Box b;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float a = w.Pixel(x, y).alpha;
      if (a <= 0.02f) continue;
      b.alphaSum += a;
      b.left = std::min(b.left, x), b.top = std::min(b.top, y);
      b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
    }
  return b;
}

// Where the visible pixels of a world lie, as a centre in pixels.
struct Centre {
  double x = 0, y = 0;
};
// Alpha-weighted mean of pixel centres, each taken at x + 0.5, y + 0.5. One opaque pixel at (3, 1)
// gives (3.5, 1.5). A world with no alpha at all gives (-1, -1), which callers reject by asking
// for x > 0.
Centre CentreOfCoverage(const World& w) {
  double sx = 0, sy = 0, sum = 0;
  for (int y = 0; y < w->height; ++y)
    for (int x = 0; x < w->width; ++x) {
      const float a = w.Pixel(x, y).alpha;
      sx += a * (x + 0.5), sy += a * (y + 0.5), sum += a;
    }
  return sum > 0 ? Centre{sx / sum, sy / sum} : Centre{-1, -1};
}

class HostRender : public HostFixture {};

// Both PostScript names map to the family Arial. The expected 55.6 is 0.556 of a 100-unit em,
// within 0.05.
TEST_F(HostRender, ArialMTResolvesToAMetricCompatibleSans) {
  EXPECT_EQ(hostsim::FontFamilyFor("ArialMT"), "Arial");
  EXPECT_EQ(hostsim::FontFamilyFor("Arial-BoldMT"), "Arial");
  hostsim::TextDocument doc;
  doc.text = "0";
  // Arial's digits advance 0.556 em; a different sans face would not.
  EXPECT_NEAR(hostsim::MeasureText(doc).advance, 55.6, 0.05);
}

TEST_F(HostRender, FootagePngComesBackAtBothDepthsAndDownsampled) {
  // A 4 x 2 image with one distinct straight-colour pixel per cell, half-transparent in one.
  World source(4, 2, PF_PixelFormat_ARGB32);
  // Every cell is opaque, with red x / 3 and green y, so each of the 4 x 2 pixels differs.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) hostsim::WritePixel(*source, x, y, {1.f, x / 3.f, y * 1.f, 0.5f});
  // Cell (3, 1) is the half-transparent one, with alpha 128/255 and pure red.
  hostsim::WritePixel(*source, 3, 1, {128 / 255.f, 1.f, 0.f, 0.f});
  const std::string path = ProcessTempPath("footage.png").string();
  hostsim::WritePng(*source, path);
  hostsim::Footage& footage = host->project().AddFootage("f", path);
  ASSERT_EQ(footage.width, 4);
  hostsim::Layer& layer = comp->AddLayer("f", hostsim::LayerKind::AV, &footage);

  for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128}) {
    // The rect {1, 0, 4, 2} (left, top, right, bottom) is 3 x 2, covering source columns 1 to 3.
    // That is why each result pixel is compared with source.Pixel(x + 1, y).
    World w = hostsim::RenderLayerPixels(layer, {1, 0, 4, 2}, 1, 1, format);
    ASSERT_EQ(w->width, 3);
    ASSERT_EQ(w->height, 2);
    // Padding is checked so that code reading by width instead of rowbytes would show up.
    EXPECT_GT(w->rowbytes, w->width * hostsim::BytesPerPixel(format)) << "rows are padded";
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const PF_PixelFloat want = source.Pixel(x + 1, y), got = w.Pixel(x, y);
        // The half-pixel alpha and 1.5-step colour tolerances leave room for 8-bit rounding at
        // both depths, including the half-transparent cell.
        EXPECT_NEAR(got.alpha, want.alpha, 0.5f / 255);
        EXPECT_NEAR(got.red, want.red, 1.5f / 255) << x << "," << y;
        EXPECT_NEAR(got.green, want.green, 1.5f / 255);
        EXPECT_NEAR(got.blue, want.blue, 1.5f / 255);
      }
  }
  // At half scale the 4 x 2 layer covers only 2 x 1 result pixels. The world still spans the whole
  // 100 x 100 request, so pixel (2, 0) must be clear. Pixel (1, 0) mixes in the half-transparent
  // cell, so it only needs alpha above 0.5.
  World half = hostsim::RenderLayerPixels(layer, {0, 0, 100, 100}, 0.5, 0.5, PF_PixelFormat_ARGB32);
  EXPECT_EQ(half->width, 100) << "the world covers the request; pixels outside the layer are clear";
  EXPECT_GT(half.Pixel(0, 0).alpha, 0.9f);
  EXPECT_GT(half.Pixel(1, 0).alpha, 0.5f);
  EXPECT_EQ(half.Pixel(2, 0).alpha, 0.f);
  std::filesystem::remove(path);
}

TEST_F(HostRender, TheCreatedTexturePutsEachCharacterInsideItsCell) {
  const hostsim::Scene scene = hostsim::LoadSceneText(*host, R"({"texture": "create", "parameters": {"Mode": "Text"}})",
                                                      "texture", "");
  // The created texture layer is found through the id stored in the effect's source-texture
  // stream. It is then treated as a composition.
  const auto id = static_cast<A_long>(scene.instance->streams[PARAM_SOURCE_TEXTURE].value.one());
  ASSERT_NE(scene.comp->FindLayer(id), nullptr);
  const auto& tex = static_cast<const hostsim::Composition&>(*scene.comp->FindLayer(id)->source);
  ASSERT_EQ(tex.width, 1000);
  ASSERT_EQ(tex.height, 1000);
  const double scale = tex.layers.front()->transform.scaleX;
  EXPECT_LT(scale, 100);
  EXPECT_GT(scale, 50);
  // The grid guide is the last layer. It must be flagged as a guide, or the render below would
  // draw its lines.
  EXPECT_TRUE(tex.layers.back()->flags & AEGP_LayerFlag_GUIDE_LAYER) << "the grid guide is at the bottom";

  World w = hostsim::RenderItem(tex, PF_PixelFormat_ARGB32);
  // The guide layer stays out of the render, so the space cell (column 1, row 3) is empty.
  EXPECT_EQ(Coverage(w, 100, 300, 200, 400).alphaSum, 0);
  double previous = -1;
  // Column 0 holds one digit per 100-pixel row. Each must have ink and keep clear of the cell's
  // left and right edges.
  for (int row = 0; row < 10; ++row) {
    const Box b = Coverage(w, 0, row * 100, 100, row * 100 + 100);
    ASSERT_GT(b.alphaSum, 50) << "digit " << row << " drawn";
    EXPECT_GT(b.left, 0);
    EXPECT_LT(b.right, 100);
    // Digits share a height and sit around the cell's middle.
    EXPECT_NEAR((b.top + b.bottom) / 2.0, row * 100 + 50, 8) << row;
    // Consecutive rows must differ in total ink, so a cell repeating its neighbour's glyph fails.
    EXPECT_NE(b.alphaSum, previous);
    previous = b.alphaSum;
  }
  // Every cell's ink stays inside the cell: nothing crosses a grid line.
  for (int i = 1; i < 10; ++i) {
    for (int y = 0; y < 1000; ++y) {
      ASSERT_LT(w.Pixel(i * 100 - 1, y).alpha * w.Pixel(i * 100, y).alpha, 0.25f) << "column line " << i << " row " << y;
    }
  }
}

TEST_F(HostRender, PixelUtilities) {
  for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128}) {
    SCOPED_TRACE(format);
    PF_InData in = host->MakeInData(nullptr, {});
    World w(4, 3, format);
    // PF_Pixel8 is {alpha, red, green, blue}, so this is opaque red.
    const PF_Pixel8 red{255, 255, 0, 0};
    // Bottom 9 lies past the world's 3 rows, so the fill covers x 1 to 2 and y 1 to 2 only.
    const PF_Rect rect{1, 1, 3, 9};
    ASSERT_EQ(in.utils->fill(nullptr, &red, &rect, w.get()), 0);
    EXPECT_EQ(w.Pixel(0, 0).alpha, 0.f);
    EXPECT_EQ(w.Pixel(1, 1).red, 1.f);
    EXPECT_EQ(w.Pixel(2, 2).alpha, 1.f) << "the rectangle is clipped to the world";
    // A null colour and a null rect clear the whole world, as the zero alpha at (1, 1) then shows.
    ASSERT_EQ(in.utils->fill(nullptr, nullptr, nullptr, w.get()), 0);
    EXPECT_EQ(w.Pixel(1, 1).alpha, 0.f);

    // Premultiply then un-premultiply (forward false) returns the straight colour.
    hostsim::WritePixel(*w, 0, 0, {0.5f, 0.8f, 0.4f, 0.2f});
    hostsim::WritePixel(*w, 1, 0, {0.f, 0.f, 0.f, 0.f});
    ASSERT_EQ(in.utils->premultiply(nullptr, 1, w.get()), 0);
    EXPECT_NEAR(w.Pixel(0, 0).red, 0.4f, 1.f / 255);
    ASSERT_EQ(in.utils->premultiply(nullptr, 0, w.get()), 0);
    EXPECT_NEAR(w.Pixel(0, 0).red, 0.8f, 2.f / 255);
    EXPECT_NEAR(w.Pixel(0, 0).blue, 0.2f, 2.f / 255);
    EXPECT_EQ(w.Pixel(1, 0).red, 0.f) << "alpha 0 stays black";

    // In front: a half-transparent yellow source over opaque blue, moved by (1, 2) and clipped.
    World src(3, 3, format), dst(4, 4, format);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) hostsim::WritePixel(*dst, x, y, {1, 0, 0, 1});
    // Source (0, 0) is half-transparent yellow, and (1, 0) is opaque yellow.
    hostsim::WritePixel(*src, 0, 0, {0.5f, 1, 1, 0});
    hostsim::WritePixel(*src, 1, 0, {1, 1, 0, 0});
    const PF_CompositeMode mode{PF_Xfer_IN_FRONT, 0, 255, 0, 0};
    const PF_Rect all{0, 0, 3, 3};
    // The offset (1, 2) puts source (0, 0) at destination (1, 2) and (1, 0) at (2, 2). Source row
    // 2 would land on row 4, past the 4-row destination, so it is clipped.
    ASSERT_EQ(in.utils->transfer_rect(nullptr, PF_Quality_HI, PF_MF_Alpha_PREMUL, PF_Field_FRAME, &all, src.get(), &mode,
                                      nullptr, 1, 2, dst.get()),
              0);
    const PF_PixelFloat mixed = dst.Pixel(1, 2), solid = dst.Pixel(2, 2), untouched = dst.Pixel(1, 1);
    EXPECT_NEAR(mixed.alpha, 1, 1e-6);
    // 0.5 red and 0.5 blue are the half-strength yellow over the half of the blue that still shows
    // through it.
    EXPECT_NEAR(mixed.red, 0.5, 1.f / 255);
    EXPECT_NEAR(mixed.blue, 0.5, 1.f / 255);
    EXPECT_NEAR(solid.red, 1, 1e-6);
    EXPECT_NEAR(solid.blue, 0, 1e-6);
    EXPECT_NEAR(untouched.blue, 1, 1e-6);
    // Source (0, 1) is clear and lands on (1, 3), whose blue must stay.
    EXPECT_NEAR(dst.Pixel(1, 3).blue, 1, 1e-6) << "a clear source pixel leaves the destination";
  }
}

TEST_F(HostRender, EightBitPremultiplyRoundsToTheNearestValue) {
  // Straight = premultiplied x 255 / alpha and back, each to the nearest byte, clamped to 255.
  const struct {
    A_u_char alpha, in;
    A_long forward;
    A_u_char out;
  } cases[] = {
      {2, 1, 0, 128},    // 127.5 rounds up
      {3, 1, 0, 85},     // 85.0
      {3, 2, 0, 170},    // 170.0
      {7, 3, 0, 109},    // 109.29
      {200, 199, 0, 254},  // 253.73
      {255, 77, 0, 77},  // opaque: unchanged
      {1, 1, 0, 255},
      {2, 3, 0, 255},    // more colour than alpha: clamped
      {0, 90, 0, 0},     // clear: black
      {2, 200, 1, 2},    // 1.57
      {128, 255, 1, 128},  // 128.0
      {100, 3, 1, 1},    // 1.18
      {254, 128, 1, 127},  // 127.498
  };
  PF_InData in = host->MakeInData(nullptr, {});
  World w(static_cast<int>(std::size(cases)), 1, PF_PixelFormat_ARGB32);
  // Each pass first rewrites every pixel from the table, then checks only the cases of its own
  // direction. Example: un-premultiplying 1 at alpha 2 gives 1 x 255 / 2 = 127.5, which rounds to
  // 128. Premultiplying 200 at alpha 2 gives 200 x 2 / 255 = 1.57, which rounds to 2.
  for (A_long forward : {0, 1}) {
    auto* pixels = static_cast<PF_Pixel8*>(w->data);
    for (size_t i = 0; i < std::size(cases); ++i)
      pixels[i] = {cases[i].alpha, cases[i].in, cases[i].in, cases[i].in};
    ASSERT_EQ(in.utils->premultiply(nullptr, forward, w.get()), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
      if (cases[i].forward != forward) continue;
      const PF_Pixel8& p = pixels[i];
      EXPECT_EQ(p.alpha, cases[i].alpha) << i;
      EXPECT_EQ(+p.red, +cases[i].out) << (forward ? "premultiplying " : "un-premultiplying ") << +cases[i].in
                                       << " at alpha " << +cases[i].alpha;
      EXPECT_EQ(+p.blue, +cases[i].out) << i;
    }
  }
}

TEST_F(HostRender, WorldTransformSuiteAndFaults) {
  const void* table = nullptr;
  ASSERT_EQ(host->suites().Acquire(kPFWorldTransformSuite, 1, &table), 0);
  auto* suite = static_cast<const PF_WorldTransformSuite1*>(table);
  World a(2, 2, PF_PixelFormat_ARGB32), b(2, 2, PF_PixelFormat_ARGB32);
  const PF_CompositeMode mode{PF_Xfer_IN_FRONT, 0, 255, 0, 0};
  // The armed fault makes the next transfer_rect return 7 and skip its work. The call after it
  // returns 0.
  host->faults().Fail("transfer_rect", 7, 0, 1);
  EXPECT_EQ(suite->transfer_rect(nullptr, PF_Quality_HI, PF_MF_Alpha_PREMUL, PF_Field_FRAME, nullptr, a.get(), &mode,
                                 nullptr, 0, 0, b.get()),
            7);
  EXPECT_EQ(suite->transfer_rect(nullptr, PF_Quality_HI, PF_MF_Alpha_PREMUL, PF_Field_FRAME, nullptr, a.get(), &mode,
                                 nullptr, 0, 0, b.get()),
            0);
  host->suites().Release(kPFWorldTransformSuite, 1);
}

TEST_F(HostRender, IterateRunsEveryIndexOnceOnSeveralThreadsAndKeepsAnError) {
  const void* table = nullptr;
  ASSERT_EQ(host->suites().Acquire(kAEGPIterateSuite, 1, &table), 0);
  auto* suite = static_cast<const AEGP_IterateSuite1*>(table);
  A_long threads = 0;
  ASSERT_EQ(suite->AEGP_GetNumThreads(&threads), 0);
  EXPECT_GE(threads, 2);

  struct Seen {
    std::mutex mutex;
    std::multiset<int> indices;
    std::set<std::thread::id> threads;
    std::atomic<int> wrongCount{0};
  } seen;
  // Each call records its index and thread. It counts any call whose total is not 500. The
  // 50-microsecond sleep lets other threads take indices before one thread finishes them all.
  // Index 321 alone reports A_Err_PARAMETER.
  auto record = [](void* refcon, A_long, A_long i, A_long n) -> A_Err {
    auto* s = static_cast<Seen*>(refcon);
    if (n != 500) ++s->wrongCount;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    std::lock_guard<std::mutex> lock(s->mutex);
    s->indices.insert(i);
    s->threads.insert(std::this_thread::get_id());
    return i == 321 ? A_Err_PARAMETER : A_Err_NONE;
  };
  // That one index's error becomes the call's result, yet all 500 indices still run exactly once.
  EXPECT_EQ(suite->AEGP_IterateGeneric(500, &seen, record), A_Err_PARAMETER);
  ASSERT_EQ(seen.indices.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(seen.indices.count(i), 1u) << i;
  EXPECT_GE(seen.threads.size(), 2u);
  EXPECT_EQ(seen.wrongCount.load(), 0);

  // With the fault armed, the whole call returns 9.
  host->faults().Fail("AEGP_IterateGeneric", 9, 0, 1);
  EXPECT_EQ(suite->AEGP_IterateGeneric(3, &seen, record), 9);
  host->suites().Release(kAEGPIterateSuite, 1);
}

TEST_F(HostRender, ARenderThreadThatCannotStartIsAnErrorSayingWhichAndTheHostRendersAfterIt) {
  const hostsim::Scene scene = hostsim::LoadSceneText(
      *host, R"({"composition": {"width": 16, "height": 16, "frameRate": 4, "duration": 1}})", "tiny.json", "");
  const std::vector<hostsim::FrameRequest> frames(3);
  std::atomic<int> rendered{0};
  const auto done = [&](size_t, hostsim::FrameResult&) { ++rendered; };
  {
    // Of the three render threads, the second start is refused with EAGAIN. The message names it
    // as "2 of 3", and EAGAIN maps to resource_unavailable_try_again.
    const ScopedFailingThreadStart refused(2, EAGAIN);
    try {
      host->RenderFrames(*scene.instance, frames, 3, done);
      ADD_FAILURE() << "no error";
    } catch (const std::system_error& e) {
      EXPECT_EQ(std::string(e.what()), "cannot start render thread 2 of 3: Resource temporarily unavailable");
      EXPECT_EQ(e.code(), std::errc::resource_unavailable_try_again);
    }
    EXPECT_TRUE(refused.failed());
  }
  // The count shows that no frame was handed to `done` in the failed attempt.
  EXPECT_EQ(rendered, 0) << "no frame is begun";
  // The thread that did start has ended with the attempt: the next renders start all three anew.
  host->RenderFrames(*scene.instance, frames, 3, done);
  EXPECT_EQ(rendered, 3);
}

// The tests' own render threads, likewise: a refused start ends the threads already started
// rather than the process, and the system's error comes through.
TEST(RenderThreads, AThreadThatCannotStartEndsTheOthersAndIsAnError) {
  const ScopedFailingThreadStart refused(3, EAGAIN);
  // The third start is refused, so constructing the threads throws instead of ending the process.
  EXPECT_THROW(hostsim::RenderThreads threads(3), std::system_error);
  EXPECT_TRUE(refused.failed());
}

TEST_F(HostRender, AHalfResolutionFrameShowsTheCounterWhereTheFullOneDoes) {
  // Position is in composition pixels; at half resolution the host hands it over halved, so the
  // counter keeps its place in the picture (and, placed in the right half, stays in the frame).
  const hostsim::Scene scene = hostsim::LoadSceneText(*host, R"({
    "composition": {"width": 400, "height": 200, "frameRate": 10, "duration": 1},
    "texture": "numbrell_texture.png",
    "parameters": {"Mode": "Numbers", "Number": 7, "Integer Columns": 1, "Decimal Columns": 0,
                   "Position": [300, 120]}
  })", "half.json", std::string(NUMBRELL_SOURCE_DIR) + "/examples");
  hostsim::FrameRequest full, half;
  // Both downsample factors are 1/2, so the 400-wide composition renders 200 wide.
  half.downsampleX = half.downsampleY = {1, 2};
  const hostsim::FrameResult a = host->RenderFrame(*scene.instance, full);
  const hostsim::FrameResult b = host->RenderFrame(*scene.instance, half);
  ASSERT_EQ(a.renderErr, 0);
  ASSERT_EQ(b.renderErr, 0);
  ASSERT_TRUE(a.output && b.output);
  ASSERT_EQ(b.output->width, 200);
  const Centre ca = CentreOfCoverage(a.output), cb = CentreOfCoverage(b.output);
  ASSERT_GT(ca.x, 0) << "the full frame shows the counter";
  ASSERT_GT(cb.x, 0) << "the half frame shows the counter";
  // Halving the full frame's centre must land within 2 pixels of the half frame's centre.
  EXPECT_NEAR(cb.x, ca.x / 2, 2.0);
  EXPECT_NEAR(cb.y, ca.y / 2, 2.0);
}

TEST_F(HostRender, PixelUtilitiesReachRowsPastTwoGigabytes) {
  // A three-row world whose rows are just over 1 GiB apart: the last row starts past 2^31 bytes.
  // The rows live in reserved address space, so only the pages touched cost memory.
  constexpr std::size_t kRowBytes = (std::size_t{1} << 30) + 4096;
  // MAP_NORESERVE reserves the three rows without committing memory. Only the pages the fill and
  // premultiply touch get backed.
  void* space = mmap(nullptr, 3 * kRowBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(space, MAP_FAILED);
  for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128}) {
    SCOPED_TRACE(format);
    World w(2, 1, format);
    // The world's own buffer and sizes are saved so they can be put back before the World frees
    // them.
    void* const ownData = w->data;
    const A_long ownRowBytes = w->rowbytes, ownHeight = w->height;
    w->data = space;
    w->rowbytes = static_cast<A_long>(kRowBytes);  // a valid A_long; 2 * rowbytes is not
    w->height = 3;
    PF_InData in = host->MakeInData(nullptr, {});
    // The colour is alpha 128, red 255 and green 128. Premultiplied, red becomes 128/255 and green
    // 128 x 128 / 255, which is about 64, hence 64/255.
    const PF_Pixel8 colour{128, 255, 128, 0};
    EXPECT_EQ(in.utils->fill(nullptr, &colour, nullptr, w.get()), 0);
    EXPECT_EQ(in.utils->premultiply(nullptr, 1, w.get()), 0);
    for (int y = 0; y < 3; ++y) {
      const PF_PixelFloat p = w.Pixel(1, y);
      EXPECT_NEAR(p.alpha, 128 / 255.f, 1e-6) << "row " << y;
      EXPECT_NEAR(p.red, 128 / 255.f, 1.f / 255) << "row " << y << " premultiplied";
      EXPECT_NEAR(p.green, 64 / 255.f, 1.f / 255) << "row " << y << " premultiplied";
    }
    // The world's own buffer goes back before it is destroyed, so it frees its own memory and not
    // the mapping.
    w->data = ownData;
    w->rowbytes = ownRowBytes;
    w->height = ownHeight;
  }
  // The mapping is released once, after both formats have used it.
  munmap(space, 3 * kRowBytes);
}

}  // namespace
