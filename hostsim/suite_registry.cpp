#include "hostsim/suite_registry.h"

#include "hostsim/host.h"

namespace hostsim {
namespace {

SPErr AcquireSuiteTrampoline(const char* name, A_long version, const void** suite) {
  return Host::Current().suites().Acquire(name, version, suite);
}

SPErr ReleaseSuiteTrampoline(const char* name, A_long version) {
  if (A_Err e = Host::Current().faults().Check("ReleaseSuite")) return e;
  return Host::Current().suites().Release(name, version);
}

}  // namespace

SuiteRegistry::SuiteRegistry() : basic_{&AcquireSuiteTrampoline, &ReleaseSuiteTrampoline} {}

void SuiteRegistry::Add(const std::string& name, A_long version, const void* table) {
  std::lock_guard<std::mutex> lock(mutex_);
  tables_[{name, version}] = table;
}

void SuiteRegistry::Withdraw(const std::string& name, A_long version) {
  std::lock_guard<std::mutex> lock(mutex_);
  tables_.erase({name, version});
}

void SuiteRegistry::WithdrawAll(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = tables_.begin(); it != tables_.end();) it = it->first.first == name ? tables_.erase(it) : std::next(it);
}

int SuiteRegistry::Outstanding(const std::string& name, A_long version) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = outstanding_.find({name, version});
  return it == outstanding_.end() ? 0 : it->second;
}

int SuiteRegistry::TotalOutstanding() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& [key, count] : outstanding_) n += count;
  return n;
}

int SuiteRegistry::Acquisitions(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = acquisitions_.find(name);
  return it == acquisitions_.end() ? 0 : it->second;
}

SPErr SuiteRegistry::Acquire(const char* name, A_long version, const void** suite) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!name || !suite) return kSPSuiteNotFoundError;
  auto it = tables_.find({name, version});
  if (it == tables_.end()) {
    *suite = nullptr;
    return kSPSuiteNotFoundError;
  }
  *suite = it->second;
  ++outstanding_[it->first];
  ++acquisitions_[name];
  return kSPNoError;
}

SPErr SuiteRegistry::Release(const char* name, A_long version) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = outstanding_.find({name ? name : "", version});
  if (it == outstanding_.end() || it->second == 0) return kSPSuiteNotFoundError;
  --it->second;
  return kSPNoError;
}

}  // namespace hostsim
