// The stand-in host's PF World Suite: worlds the effect makes and the formats it reads back.
#include <gtest/gtest.h>

#include "host/suite_handler.h"
#include "host_fixture.h"
#include "sdk/pf_suites.h"

namespace {

using WorldSuite = HostFixture;

// For each format, rows must be longer than width × bytes per pixel and a multiple of 16. Seven
// ARGB32 pixels take 28 bytes, so a row needs at least 32. Asking for a cleared world must zero
// every byte, padding included.
TEST_F(WorldSuite, NewWorldsHavePaddedRowsTheirFormatAndAreCleared) {
  struct Case {
    PF_PixelFormat format;
    A_long pixelBytes;
  } cases[] = {{PF_PixelFormat_ARGB32, 4}, {PF_PixelFormat_ARGB64, 8}, {PF_PixelFormat_ARGB128, 16}};
  // No effect instance is needed; the SuiteHandler acquires its suites through this in-data.
  PF_InData in = host->MakeInData(nullptr, {});
  SuiteHandler suites(&in);
  const PF_WorldSuite2& ws = suites.Get<PF_WorldSuite2>();
  for (const Case& c : cases) {
    PF_EffectWorld world{};
    ASSERT_EQ(ws.PF_NewWorld(nullptr, 7, 3, true, c.format, &world), PF_Err_NONE);
    EXPECT_EQ(world.width, 7);
    EXPECT_EQ(world.height, 3);
    EXPECT_GT(world.rowbytes, 7 * c.pixelBytes) << "rows are padded";
    EXPECT_EQ(world.rowbytes % 16, 0);
    const auto* bytes = static_cast<const unsigned char*>(world.data);
    for (A_long i = 0; i < world.rowbytes * world.height; ++i) ASSERT_EQ(bytes[i], 0) << i;
    PF_PixelFormat format = PF_PixelFormat_INVALID;
    EXPECT_EQ(ws.PF_GetPixelFormat(&world, &format), PF_Err_NONE);
    EXPECT_EQ(format, c.format);
    // Making a world adds exactly one live world, and disposing it brings the count back to zero.
    EXPECT_EQ(host->worlds().Live(), 1u);
    EXPECT_EQ(ws.PF_DisposeWorld(nullptr, &world), PF_Err_NONE);
    EXPECT_EQ(host->worlds().Live(), 0u);
  }
}

// An invalid format and a zero width are both refused. A world whose data the suite did not
// allocate is refused by the query and by disposal alike.
TEST_F(WorldSuite, BadRequestsAndForeignWorldsAreRefused) {
  PF_InData in = host->MakeInData(nullptr, {});
  SuiteHandler suites(&in);
  const PF_WorldSuite2& ws = suites.Get<PF_WorldSuite2>();
  PF_EffectWorld world{};
  EXPECT_EQ(ws.PF_NewWorld(nullptr, 4, 4, true, PF_PixelFormat_INVALID, &world), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(ws.PF_NewWorld(nullptr, 0, 4, true, PF_PixelFormat_ARGB32, &world), PF_Err_BAD_CALLBACK_PARAM);
  unsigned char pixels[64] = {};
  PF_EffectWorld foreign{};
  foreign.data = pixels;
  PF_PixelFormat format = PF_PixelFormat_ARGB32;
  EXPECT_EQ(ws.PF_GetPixelFormat(&foreign, &format), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(ws.PF_DisposeWorld(nullptr, &foreign), PF_Err_BAD_CALLBACK_PARAM);
  // The next PF_GetPixelFormat call returns the injected error 7, yet disposal must still succeed
  // so that the world is not left live.
  host->faults().Fail("PF_GetPixelFormat", 7, 0, 1);
  ASSERT_EQ(ws.PF_NewWorld(nullptr, 2, 2, false, PF_PixelFormat_ARGB128, &world), PF_Err_NONE);
  EXPECT_EQ(ws.PF_GetPixelFormat(&world, &format), 7);
  EXPECT_EQ(ws.PF_DisposeWorld(nullptr, &world), PF_Err_NONE);
}

}  // namespace
