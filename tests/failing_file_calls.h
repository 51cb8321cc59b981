// Makes the next fsync, close or rename of the calling thread fail, so tests reach what a write
// does when the disk refuses its last steps (an I/O error, a full disk at close, a rename refused).
#pragma once

enum class FileCall { FSYNC, CLOSE, RENAME };

// While alive, the next call of the kind on this thread fails with `error`; a close still closes.
class ScopedFailingFileCall {
 public:
  ScopedFailingFileCall(FileCall call, int error);
  ~ScopedFailingFileCall();
  ScopedFailingFileCall(const ScopedFailingFileCall&) = delete;
  ScopedFailingFileCall& operator=(const ScopedFailingFileCall&) = delete;
  // Whether the call was reached and failed.
  bool failed() const;
};
