// Makes the next flush to the disk, close or rename of the calling thread fail, so tests reach what
// a write does when the disk refuses its last steps (an I/O error, a full disk at close, a rename
// refused). The calls are the system's: fsync, close and renameat on Linux, _commit, _close and
// MoveFileExW on Windows (tests/platform/<system>/failing_file_calls.cpp).
#pragma once

enum class FileCall { FLUSH, CLOSE, RENAME };

// While alive, the next call of the kind on this thread fails with `error` (an errno value); a
// close still closes.
class ScopedFailingFileCall {
 public:
  ScopedFailingFileCall(FileCall call, int error);
  ~ScopedFailingFileCall();
  ScopedFailingFileCall(const ScopedFailingFileCall&) = delete;
  ScopedFailingFileCall& operator=(const ScopedFailingFileCall&) = delete;
  // Whether the call was reached and failed.
  bool failed() const;
};

// For the system's calls in tests/platform/: the error the call is to fail with now, once (0 when it
// is to run as usual).
int FileCallFailure(FileCall call);
