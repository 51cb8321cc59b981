#include "effect/about.h"

#include "effect/version.h"
#include "host/suite_handler.h"
#include "sdk/pf_suites.h"

std::string AboutText() {
  return ProductVersionText() + "\n" +
         "\nCount numbers, words and glyphs.\n\n" +
         "Made by Zentrovia Tooling. Free to use; no warranty.";
}

PF_Err HandleAbout(PF_InData* in_data, PF_OutData* out_data) {
  SuiteHandler suites(in_data);
  const auto& ansi = suites.Get<PF_ANSISuite1>();
  // The text has no conversion characters, so it serves as its own format.
  ansi.sprintf(out_data->return_msg, AboutText().c_str());
  return PF_Err_NONE;
}
