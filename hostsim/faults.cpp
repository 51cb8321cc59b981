/*
 * Decides for each checked host call whether it fails, and keeps per-call counts and an optional
 * log, all under one mutex. Check is the single entry the simulated host uses. Fail and FailNth
 * arm failures, and the other methods read or reset what Check left.
 */
#include "hostsim/faults.h"

namespace hostsim {

void Faults::Fail(const std::string& call, A_Err err, int after, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A second rule for the same call replaces the first and resets its counts.
  rules_[call] = {err, after, times};
}

void Faults::FailNth(long n, A_Err err) {
  std::lock_guard<std::mutex> lock(mutex_);
  nthCountdown_ = n;
  nthErr_ = err;
  nthFailed_.clear();
  nthFailedDetail_.clear();
}

std::string Faults::NthFailed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nthFailed_;
}

std::string Faults::NthFailedDetail() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nthFailedDetail_;
}

void Faults::Record(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (on) {
    recorded_.clear();
    recordedDetails_.clear();
  }
  recording_ = on;
}

std::vector<std::string> Faults::Recorded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recorded_;
}

std::vector<std::string> Faults::RecordedDetails() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recordedDetails_;
}

// Call counts and the recording state survive a clear.
void Faults::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.clear();
  nthCountdown_ = 0;
  nthFailed_.clear();
  nthFailedDetail_.clear();
}

A_Err Faults::Check(const std::string& call, const std::string& detail) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++calls_[call];
  if (recording_) {
    recorded_.push_back(call);
    recordedDetails_.push_back(detail);
  }
  // The FailNth countdown takes precedence over per-call rules, and the call it fails uses up none
  // of that call's after or times.
  if (nthCountdown_ > 0 && --nthCountdown_ == 0) {
    nthFailed_ = call;
    nthFailedDetail_ = detail;
    return nthErr_;
  }
  auto it = rules_.find(call);
  if (it == rules_.end()) return A_Err_NONE;
  Rule& r = it->second;
  // With Fail(call, e, 1, 2), the first use passes as after drops to 0, the next two fail and
  // later ones pass; a negative times never counts down.
  if (r.after > 0) {
    --r.after;
    return A_Err_NONE;
  }
  if (r.times == 0) return A_Err_NONE;
  if (r.times > 0) --r.times;
  return r.err;
}

int Faults::Calls(const std::string& call) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = calls_.find(call);
  return it == calls_.end() ? 0 : it->second;
}

}  // namespace hostsim

namespace hostsim {

long Faults::TotalCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  long total = 0;
  for (const auto& [name, count] : calls_) total += count;
  return total;
}

}  // namespace hostsim
