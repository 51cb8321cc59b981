// Runs a test's steps just before and just after the next open of a file on the calling thread, so
// that a test can change what stands at a path between a check and the open, or plant something at
// the name a file is about to be created under. Linux only (tests/platform/linux/failing_file_calls.cpp).
#pragma once

#include <functional>

// Which opens the hook waits for: one to read a file, or one that may create it. Opens of folders
// (to name files through them) are neither.
enum class OpenKind { READ, CREATE };

class ScopedOpenHook {
 public:
  // `before` is given the name as the open has it (relative to its folder for openat).
  ScopedOpenHook(OpenKind kind, std::function<void(const char* name)> before, std::function<void()> after = {});
  ~ScopedOpenHook();
  ScopedOpenHook(const ScopedOpenHook&) = delete;
  ScopedOpenHook& operator=(const ScopedOpenHook&) = delete;
  // Whether the open was reached.
  bool reached() const;

 private:
  std::function<void(const char*)> before_;
  std::function<void()> after_;
};
