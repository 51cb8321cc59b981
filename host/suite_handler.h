// Suite acquisition for one command: a suite is acquired through the basic suite the first time
// it is asked for, kept, and released when the handler goes away.
#pragma once

#include <vector>

#include "sdk/pf_effect.h"

class SuiteHandler {
 public:
  // Throws PF_Err_BAD_CALLBACK_PARAM when the host gave no basic suite.
  explicit SuiteHandler(const SPBasicSuite* basic);
  explicit SuiteHandler(const PF_InData* in_data);
  ~SuiteHandler();
  SuiteHandler(const SuiteHandler&) = delete;
  SuiteHandler& operator=(const SuiteHandler&) = delete;

  // The suite's table; throws PF_Err_BAD_CALLBACK_PARAM when the host cannot supply it.
  template <class Suite>
  const Suite& Get() {
    const void* table = Acquire(Suite::kName, Suite::kVersion);
    if (!table) throw static_cast<A_Err>(PF_Err_BAD_CALLBACK_PARAM);
    return *static_cast<const Suite*>(table);
  }

  // The suite's table, or null when the host cannot supply it.
  template <class Suite>
  const Suite* TryGet() {
    return static_cast<const Suite*>(Acquire(Suite::kName, Suite::kVersion));
  }

  // Releases every suite acquired so far, latest first; returns the first release error, or 0.
  A_Err ReleaseAll();

 private:
  struct Acquired {
    const char* name;
    A_long version;
    const void* table;
  };
  const void* Acquire(const char* name, A_long version);

  const SPBasicSuite* basic_;
  std::vector<Acquired> acquired_;
};

// Throws the missing-suite code for one suite whose absence the caller reports itself:
// sets the display-error flag, writes the message "Not able to acquire AEFX Suite." with the
// host's own formatting utility and throws 13.
[[noreturn]] void ThrowMissingAEFXSuite(const PF_InData* in_data, PF_OutData* out_data);
