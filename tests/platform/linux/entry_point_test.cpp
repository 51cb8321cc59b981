#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effect/about.h"
#include "tests/platform/linux/failing_allocations.h"
#include "tests/host_fixture.h"
#include "hostsim/platform/linux/elf_section.h"
#include "render/global_data.h"
#include "sdk/pf_suites.h"

namespace {

using EntryPoint = HostFixture;

TEST_F(EntryPoint, UnhandledCommandsReturnZeroAndLeaveOutDataAlone) {
  for (A_long cmd : {2, 5, 9, 11, 16, 18, 22, 25, 30, -1, -1000}) {
    PF_OutData out = host->MakeOutData();
    std::memset(&out, 0xA5, sizeof out);
    PF_OutData before = out;
    EXPECT_EQ(host->Send(static_cast<PF_Cmd>(cmd), nullptr, {}, nullptr, nullptr, &out), 0) << cmd;
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0) << "command " << cmd << " changed out_data";
  }
}

TEST_F(EntryPoint, EventOtherThanDrawReturnsZero) {
  PF_EventExtra event{};
  event.e_type = PF_Event_DO_CLICK;
  EXPECT_EQ(host->Send(PF_Cmd_EVENT, nullptr, {}, nullptr, &event), 0);
}

TEST_F(EntryPoint, AboutTextHasNameVersionAndDescription) {
  std::string message;
  ASSERT_EQ(host->About(&message), 0);
  EXPECT_EQ(message.rfind("Numbrell v1.1.0\n\nCount numbers, words and glyphs.\n\n", 0), 0u) << message;
  EXPECT_EQ(message, AboutText());
  EXPECT_EQ(host->suites().TotalOutstanding(), 0);
}

TEST_F(EntryPoint, AboutWithoutAnsiSuiteReturns516AndLeavesMessage) {
  host->suites().WithdrawAll(kPFANSISuite);
  PF_OutData out = host->MakeOutData();
  std::strcpy(out.return_msg, "untouched");
  EXPECT_EQ(host->Send(PF_Cmd_ABOUT, nullptr, {}, nullptr, nullptr, &out), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_STREQ(out.return_msg, "untouched");
}

TEST_F(EntryPoint, MissingBasicSuiteReturns516) {
  PF_OutData out = host->MakeOutData();
  PF_InData in = host->MakeInData(nullptr, {});
  in.pica_basicP = nullptr;
  EXPECT_EQ(host->entry()(PF_Cmd_ABOUT, &in, &out, nullptr, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

// The names the library defines for others to call: defined, global or weak, not hidden.
std::vector<std::string> DynamicExports(const std::string& path) {
  std::string error;
  const std::vector<std::uint8_t> symbols = hostsim::ReadElfSection(path, ".dynsym", &error);
  const std::vector<std::uint8_t> names = hostsim::ReadElfSection(path, ".dynstr", &error);
  EXPECT_FALSE(symbols.empty()) << error;
  std::vector<std::string> exported;
  for (size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.size(); at += sizeof(Elf64_Sym)) {
    Elf64_Sym sym;
    std::memcpy(&sym, symbols.data() + at, sizeof sym);
    const int binding = ELF64_ST_BIND(sym.st_info);
    if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) ||
        ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT || sym.st_name >= names.size())
      continue;
    exported.emplace_back(reinterpret_cast<const char*>(names.data() + sym.st_name));
  }
  return exported;
}

TEST_F(EntryPoint, OnlyEffectMainIsExported) {
  EXPECT_EQ(DynamicExports(NUMBRELL_EFFECT_PATH), std::vector<std::string>{"EffectMain"});
  // And it is the entry point the property list names.
  EXPECT_EQ(host->pipl().entryPoint, "EffectMain");
  EXPECT_NE(host->entry(), nullptr);
}

// The host is C: nothing may unwind into it. Memory that runs out anywhere in a command (the
// About text, the GPU texts, a vector, a host call that needs memory) ends the command with the
// host's out-of-memory code, or with the host's own error when it was the host call that failed;
// any other exception with its internal-damage code. Whatever was obtained is given back.
TEST_F(EntryPoint, ExceptionsBecomeHostErrorsAndLeaveNothingHeld) {
  struct Case {
    const char* what;
    PF_Cmd cmd;
    A_long button;  // for the user-changed-parameter command
    AllocationFailure failure;
    bool everyAllocation;  // fail each allocation in turn, not only the first
    PF_Err expected;
  };
  const Case cases[] = {
      {"About", PF_Cmd_ABOUT, 0, AllocationFailure::BAD_ALLOC, true, PF_Err_OUT_OF_MEMORY},
      {"About, a lock error", PF_Cmd_ABOUT, 0, AllocationFailure::SYSTEM_ERROR, false, PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"GPU texts", PF_Cmd_PARAMS_SETUP, 0, AllocationFailure::BAD_ALLOC, false, PF_Err_OUT_OF_MEMORY},
      {"Reset Quality", PF_Cmd_USER_CHANGED_PARAM, PARAM_RESET_QUALITY, AllocationFailure::BAD_ALLOC, true,
       PF_Err_OUT_OF_MEMORY},
      {"Add Text Key", PF_Cmd_USER_CHANGED_PARAM, PARAM_ADD_TEXT_KEY, AllocationFailure::BAD_ALLOC, true,
       PF_Err_OUT_OF_MEMORY},
      {"Duplicate Key", PF_Cmd_USER_CHANGED_PARAM, PARAM_DUPLICATE_KEY, AllocationFailure::BAD_ALLOC, true,
       PF_Err_OUT_OF_MEMORY},
  };
  // Long enough that copying it needs memory.
  GlobalData gpu{};
  std::strcpy(gpu.glVersion, "4.5 (Core Profile) Mesa 22.3.6 and some more words");
  void* gpuPointer = &gpu;

  hostsim::EffectInstance& fx = Apply();
  layer->AddMarker(2.0, u"two");
  for (const Case& c : cases) {
    bool sawExpected = false;
    for (long n = 1;; ++n) {
      hostsim::ParamArray params(fx, host->CurrentTime(fx));
      PF_UserChangedParamExtra extra{c.button};
      PF_InData in = host->MakeInData(c.cmd == PF_Cmd_USER_CHANGED_PARAM ? &fx : nullptr, host->CurrentTime(fx));
      PF_OutData out = host->MakeOutData();
      if (c.cmd == PF_Cmd_PARAMS_SETUP) out.global_data = &gpuPointer;
      PF_Err err = PF_Err_NONE;
      bool failed = false;
      {
        const ScopedFailingAllocation failing(n, c.failure);
        try {
          err = host->entry()(c.cmd, &in, &out, params.data(), nullptr, &extra);
        } catch (...) {
          failed = true;
          err = -1;
        }
        failed = failing.failed();
      }
      const std::string label = std::string(c.what) + ", allocation " + std::to_string(n);
      EXPECT_NE(err, -1) << label << ": an exception reached the host";
      if (!failed) break;
      // When the stand-in host itself ran out of memory, its call failed (A_Err_GENERIC), it could
      // not hand out a suite (516), or it was a call whose error the effect ignores.
      const bool hostFailed = err == A_Err_GENERIC || err == PF_Err_BAD_CALLBACK_PARAM || err == PF_Err_NONE;
      EXPECT_TRUE(err == c.expected || (c.everyAllocation && hostFailed)) << label << " gave " << err;
      sawExpected = sawExpected || err == c.expected;
      EXPECT_EQ(host->aegp().effects.Live(), 0u) << label;
      EXPECT_EQ(host->aegp().streams.Live(), 0u) << label;
      EXPECT_EQ(host->aegp().markers.Live(), 0u) << label;
      EXPECT_EQ(host->aegp().memory.Live(), 0u) << label;
      EXPECT_EQ(host->suites().TotalOutstanding(), 0) << label;
      EXPECT_EQ(host->undo().openGroups(), 0) << label;
      if (!c.everyAllocation || ::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(sawExpected) << c.what;
  }
}

}  // namespace
