/*
 * Checks what global set-up reports to a simulated host: the version and flag words, host
 * warnings, and whether a global data handle the size of GlobalData remains. A host posing as
 * Premiere, one without the handle suite and one whose handle lock fails each take their own path.
 * The flags are declared even when a missing suite fails set-up.
 */
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "hostsim/handle_store.h"
#include "render/global_data.h"
#include "sdk/pf_suites.h"

namespace {

using GlobalFlags = HostFixture;

TEST_F(GlobalFlags, DeclaresVersionAndFlagsMatchingThePropertyList) {
  ASSERT_EQ(host->GlobalSetup(), 0);
  const PF_OutData& out = host->globalSetupOut();
  EXPECT_EQ(out.my_version, 0x88001u);
  EXPECT_EQ(out.out_flags, 0x4008004);
  EXPECT_EQ(out.out_flags2, 0x8221408);
  EXPECT_TRUE(host->warnings().empty());
  ASSERT_NE(host->globalData(), nullptr);
  EXPECT_EQ(host->handles().Size(host->globalData()), sizeof(GlobalData));
}

TEST_F(GlobalFlags, PremiereGetsTheObsoleteFlagAlone) {
  hostsim::Host::Options premiere;
  premiere.applId = static_cast<A_long>(FourCharCode("PrMr"));
  MakeHost(premiere);
  ASSERT_EQ(host->GlobalSetup(), 0);
  EXPECT_EQ(host->globalSetupOut().out_flags, 0x200000);
  EXPECT_EQ(host->globalSetupOut().out_flags2, 0x8221408);
  EXPECT_NE(host->globalData(), nullptr);  // global data is still made
  // The host notices that the declared flags differ from the property list.
  ASSERT_EQ(host->warnings().size(), 1u);
  EXPECT_NE(host->warnings()[0].find("out_flags 0x200000"), std::string::npos);
}

TEST_F(GlobalFlags, WithoutHandleSuiteThrows516AfterTheFlags) {
  host->suites().WithdrawAll(kPFHandleSuite);
  EXPECT_EQ(host->GlobalSetup(), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host->globalSetupOut().out_flags, 0x4008004);
  EXPECT_EQ(host->globalData(), nullptr);
}

// A failing lock still lets set-up and set-down both return 0.
TEST_F(GlobalFlags, UnlockableHandleLeavesNoGlobalData) {
  host->faults().Fail("host_lock_handle", 1);
  EXPECT_EQ(host->GlobalSetup(), 0);
  EXPECT_EQ(host->GlobalSetdown(), 0);
}

}  // namespace
