// The test program's _commit, _close and MoveFileExW: a pass-through to the system's until a
// ScopedFailingFileCall on the same thread asks for a failure. The stand-in host is linked into
// the program, so its calls go through the program's import table, whose slots for these three
// are pointed here before any test runs.
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "tests/failing_file_calls.h"
#include "tests/platform/windows/import_table.h"

namespace {

using DescriptorCall = int(__cdecl*)(int);
using MoveCall = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);

const auto gCommit = SystemFunction<DescriptorCall>("msvcrt.dll", "_commit");
const auto gClose = SystemFunction<DescriptorCall>("msvcrt.dll", "_close");
const auto gMove = SystemFunction<MoveCall>("kernel32.dll", "MoveFileExW");

int __cdecl Commit(int fd) {
  if (const int error = FileCallFailure(FileCall::FLUSH)) {
    errno = error;
    return -1;
  }
  return gCommit(fd);
}

int __cdecl Close(int fd) {
  if (const int error = FileCallFailure(FileCall::CLOSE)) {
    gClose(fd);  // the descriptor is gone whatever close reports
    errno = error;
    return -1;
  }
  return gClose(fd);
}

// MoveFileExW fails with the system's code for the error, as the system would report it.
DWORD SystemCode(int error) {
  switch (error) {
    case EACCES:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL WINAPI Move(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (const int error = FileCallFailure(FileCall::RENAME)) {
    SetLastError(SystemCode(error));
    return FALSE;
  }
  return gMove(from, to, flags);
}

const bool gPointed = [] {
  PointImportsAt(GetModuleHandleW(nullptr), {{"_commit", reinterpret_cast<void*>(&Commit)},
                                             {"_close", reinterpret_cast<void*>(&Close)},
                                             {"MoveFileExW", reinterpret_cast<void*>(&Move)}});
  return true;
}();

}  // namespace
