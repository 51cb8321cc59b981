// Chained host calls: each call runs only while no error has occurred and the first error is
// kept; release steps run regardless and their error counts only when nothing failed before.
#pragma once

#include <exception>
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

// Runs release() when its scope is left by an exception (a missing suite's thrown code), so an
// obtained host object is not leaked; on the normal path the chain's Always step releases it.
// Errors of release() are dropped: the thrown code is what goes on.
template <class Release>
class ReleaseOnThrow {
 public:
  explicit ReleaseOnThrow(Release release) : release_(std::move(release)), uncaught_(std::uncaught_exceptions()) {}
  ~ReleaseOnThrow() {
    if (std::uncaught_exceptions() <= uncaught_) return;
    try {
      release_();
    } catch (...) {
    }
  }
  ReleaseOnThrow(const ReleaseOnThrow&) = delete;
  ReleaseOnThrow& operator=(const ReleaseOnThrow&) = delete;

 private:
  Release release_;
  int uncaught_;
};
