/*
 * Drives the effect's entry point through the simulated host. Commands it does not handle return 0
 * and leave out_data byte for byte as it was, and an event other than drawing also returns 0.
 * About fills in the name, version and description, and it returns PF_Err_BAD_CALLBACK_PARAM when
 * the ANSI suite or the basic suite is missing. The built library's dynamic symbol table, read
 * from its ELF sections, must export EffectMain alone, the entry point the property list names.
 */
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/about.h"
#include "host_fixture.h"
#include "hostsim/pipl.h"
#include "sdk/pf_suites.h"

namespace {

using EntryPoint = HostFixture;

TEST_F(EntryPoint, UnhandledCommandsReturnZeroAndLeaveOutDataAlone) {
  for (A_long cmd : {2, 5, 9, 11, 16, 18, 22, 25, 30, -1, -1000}) {
    PF_OutData out = host->MakeOutData();
    // Filling out_data with a byte pattern makes any write the entry makes, even writing the value
    // the host put there, show up in the memcmp below.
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
  // Every suite that About acquired has been released again.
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
  // Walks .dynsym in whole Elf64_Sym records, so a trailing partial record is never read. The
  // memcpy copies each record out because the byte buffer need not be aligned for Elf64_Sym.
  for (size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.size(); at += sizeof(Elf64_Sym)) {
    Elf64_Sym sym;
    std::memcpy(&sym, symbols.data() + at, sizeof sym);
    const int binding = ELF64_ST_BIND(sym.st_info);
    // Skips undefined symbols, which the library imports rather than defines, local bindings, any
    // visibility other than default, and name offsets that fall outside .dynstr.
    if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE) ||
        ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT || sym.st_name >= names.size())
      continue;
    exported.emplace_back(reinterpret_cast<const char*>(names.data() + sym.st_name));
  }
  return exported;
}

TEST_F(EntryPoint, OnlyEffectMainIsExported) {
  // Compares the whole list, so one extra exported symbol fails the test as surely as a missing
  // EffectMain.
  EXPECT_EQ(DynamicExports(NUMBRELL_EFFECT_PATH), std::vector<std::string>{"EffectMain"});
  // And it is the entry point the property list names.
  EXPECT_EQ(host->pipl().entryPoint, "EffectMain");
  EXPECT_NE(host->entry(), nullptr);
}

}  // namespace
