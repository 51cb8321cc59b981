#include "hostsim/suite_registry.h"

#include <string>

#include "hostsim/host.h"

namespace hostsim {
namespace {

// No C++ exception crosses back into the effect.
SPErr AcquireSuiteTrampoline(const char* name, A_long version, const void** suite) noexcept {
  try {
    if (A_Err e = Host::Current().faults().Check("AcquireSuite", name ? name : "")) {
      if (suite) *suite = nullptr;
      return e;
    }
    return Host::Current().suites().Acquire(name, version, suite);
  } catch (...) {
    return kSPSuiteNotFoundError;
  }
}

SPErr ReleaseSuiteTrampoline(const char* name, A_long version) noexcept {
  try {
    // The suite is released whatever the test makes the call report, as every release call is.
    const SPErr err = Host::Current().suites().Release(name, version);
    // A real host counts down a shared count: a release too many takes back a suite some other
    // command still holds. That is the effect's fault, as a locked dispose is.
    if (err == kSPSuiteNotFoundError)
      Host::Current().Warn(std::string("ReleaseSuite: \"") + (name ? name : "(null)") + "\" version " +
                           std::to_string(version) + " was not acquired, or is released once too often");
    if (A_Err e = Host::Current().faults().Check("ReleaseSuite")) return e;
    return err;
  } catch (...) {
    return A_Err_GENERIC;
  }
}

}  // namespace

SuiteRegistry::SuiteRegistry() : basic_{&AcquireSuiteTrampoline, &ReleaseSuiteTrampoline} {}

void SuiteRegistry::Add(const std::string& name, A_long version, const void* table) {
  std::lock_guard<std::mutex> lock(mutex_);
  tables_[{name, version}] = table;
}

void SuiteRegistry::Withdraw(const std::string& name, A_long version) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = tables_.find({name, version}); it != tables_.end()) {
    withdrawn_.insert(*it);
    tables_.erase(it);
  }
}

void SuiteRegistry::WithdrawAll(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = tables_.begin(); it != tables_.end();) {
    if (it->first.first != name) {
      ++it;
      continue;
    }
    withdrawn_.insert(*it);
    it = tables_.erase(it);
  }
}

void SuiteRegistry::RestoreWithdrawn() {
  std::lock_guard<std::mutex> lock(mutex_);
  tables_.insert(withdrawn_.begin(), withdrawn_.end());
  withdrawn_.clear();
}

int SuiteRegistry::TotalOutstanding() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& [key, count] : outstanding_) n += count;
  return n;
}

SPErr SuiteRegistry::Acquire(const char* name, A_long version, const void** suite) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!name || !suite) return kSPSuiteNotFoundError;
  auto it = tables_.find({name, version});
  if (it == tables_.end()) {
    *suite = nullptr;
    return kSPSuiteNotFoundError;
  }
  ++outstanding_[it->first];
  *suite = it->second;
  return kSPNoError;
}

SPErr SuiteRegistry::Release(const char* name, A_long version) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Found without building a key: a release must not fail for want of memory.
  for (auto& [key, count] : outstanding_)
    if (name && key.second == version && key.first == name && count > 0) {
      --count;
      return kSPNoError;
    }
  return kSPSuiteNotFoundError;
}

}  // namespace hostsim
