// Makes chosen host calls fail, so tests reach every failure path of the effect.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/a_types.h"

namespace hostsim {

// The fault-log detail of a call on a parameter or its stream: the parameter's kind, which
// decides the effect's path for it.
inline std::string ParamKindDetail(int paramType) { return "param type " + std::to_string(paramType); }

class Faults {
 public:
  // The call named `call` (its SDK name, e.g. "AEGP_GetNewStreamValue") returns err, starting at its
  // `after`-th next use (0: the very next), for `times` uses (-1: every use from then on).
  void Fail(const std::string& call, A_Err err, int after = 0, int times = -1);
  // Counting from now, the n-th checked call of any name (1: the very next) returns err once.
  void FailNth(long n, A_Err err);
  // The name of the call FailNth made fail; empty until it has. With its detail (see Check).
  std::string NthFailed() const;
  std::string NthFailedDetail() const;
  // While on, keeps the name of every checked call in order (a fresh list each time it is turned on),
  // and beside it the call's detail.
  void Record(bool on);
  std::vector<std::string> Recorded() const;
  std::vector<std::string> RecordedDetails() const;
  void Clear();
  // The error the named call must return now, or 0; counts the call. The detail tells apart uses
  // of one call that take different paths in the effect (the suite acquired, the kind of
  // parameter a stream or checkout is of); rules go by name alone.
  A_Err Check(const std::string& call, const std::string& detail = "");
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
  std::string nthFailed_, nthFailedDetail_;
  bool recording_ = false;
  std::vector<std::string> recorded_, recordedDetails_;
};

}  // namespace hostsim
