// Chained host calls: each call runs only while no error has occurred and the first error is
// kept; release steps run regardless and their error counts only when nothing failed before.
#pragma once

#include <utility>

#include "sdk/a_types.h"

class ErrorChain {
 public:
  ErrorChain() = default;
  explicit ErrorChain(A_Err first) : err_(first) {}

  // Runs call() while no error has occurred; its result becomes the chain's error.
  template <class Call>
  ErrorChain& Then(Call&& call) {
    if (err_ == A_Err_NONE) err_ = std::forward<Call>(call)();
    return *this;
  }

  // Runs call() whatever happened before; its error is kept only when the chain is clean.
  template <class Call>
  ErrorChain& Always(Call&& call) {
    A_Err e = std::forward<Call>(call)();
    if (err_ == A_Err_NONE) err_ = e;
    return *this;
  }

  // Records an error found without a call (keeps the first).
  void Fail(A_Err e) {
    if (err_ == A_Err_NONE) err_ = e;
  }

  bool ok() const { return err_ == A_Err_NONE; }
  A_Err err() const { return err_; }

 private:
  A_Err err_ = A_Err_NONE;
};
