// Sets (or, with a null value, removes) an environment variable for one scope.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/platform/environment.h"

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    Set(name, value);
  }
  ~ScopedEnv() { Set(name_, hadOld_ ? old_.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  static void Set(const char* name, const char* value) { SetEnvironmentValue(name, value); }

  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};
