// Makes chosen host calls fail, so tests reach every failure path of the effect.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/a_types.h"

namespace hostsim {

class Faults {
 public:
  // The call named `call` (its SDK name, e.g. "AEGP_GetNewStreamValue") returns err, starting at its
  // `after`-th next use (0: the very next), for `times` uses (-1: every use from then on).
  void Fail(const std::string& call, A_Err err, int after = 0, int times = -1);
  // Counting from now, the n-th checked call of any name (1: the very next) returns err once.
  void FailNth(long n, A_Err err);
  // The name of the call FailNth made fail; empty until it has.
  std::string NthFailed() const;
  // While on, keeps the name of every checked call in order (a fresh list each time it is turned on).
  void Record(bool on);
  std::vector<std::string> Recorded() const;
  void Clear();
  // The error the named call must return now, or 0; counts the call.
  A_Err Check(const std::string& call);
  int Calls(const std::string& call) const;
  // Every checked call so far, all names together.
  long TotalCalls() const;

 private:
  struct Rule {
    A_Err err;
    int after;
    int times;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Rule> rules_;
  std::map<std::string, int> calls_;
  long nthCountdown_ = 0;
  A_Err nthErr_ = A_Err_NONE;
  std::string nthFailed_;
  bool recording_ = false;
  std::vector<std::string> recorded_;
};

}  // namespace hostsim
