// The host's suites, by name and version, and the basic suite the effect acquires them through.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "sdk/sp_basic.h"

namespace hostsim {

class SuiteRegistry {
 public:
  SuiteRegistry();

  // Serves table under (name, version); the table must outlive the registry.
  void Add(const std::string& name, A_long version, const void* table);
  template <class Suite>
  void Add(const Suite* table) {
    Add(Suite::kName, Suite::kVersion, table);
  }
  // The host no longer supplies this suite (a test reaching the effect's missing-suite paths).
  void Withdraw(const std::string& name, A_long version);
  void WithdrawAll(const std::string& name);
  // The host supplies every withdrawn suite again.
  void RestoreWithdrawn();

  // How many suite acquisitions are not yet released.
  int TotalOutstanding() const;

  SPBasicSuite* basic() { return &basic_; }

  SPErr Acquire(const char* name, A_long version, const void** suite);
  SPErr Release(const char* name, A_long version);

 private:
  using Key = std::pair<std::string, A_long>;
  mutable std::mutex mutex_;
  std::map<Key, const void*> tables_;
  std::map<Key, const void*> withdrawn_;
  std::map<Key, int> outstanding_;
  SPBasicSuite basic_;
};

}  // namespace hostsim
