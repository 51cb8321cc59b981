// Files on Windows, behind the same header as on Linux (hostsim/file_io.h): descriptors of the C
// runtime in binary mode on UTF-16 paths, flushed with _commit and replaced with MoveFileExW.
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hostsim/file_io.h"
#include "hostsim/platform/wide_path.h"

namespace hostsim {
namespace {

// Text for a C runtime errno value, as left by the _wstat64, _wopen, _read, _write, _commit and
// _close calls below.
std::string Reason(int error) { return std::strerror(error); }

// Words for a Win32 error code, which errno cannot carry; used only for a failed MoveFileExW in
// Commit. When the system has no message, the text is "error N".
std::string SystemReason(DWORD code) {
  char text[256] = {};
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                      sizeof text, nullptr))
    return "error " + std::to_string(code);
  // Trailing line breaks and full stops are dropped so the reason fits inside the caller's
  // sentence: "Access is denied.\r\n" becomes "Access is denied".
  std::string reason = text;
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  return reason;
}

// A byte count in mebibytes to four significant digits, for the size-limit message: 16777216 bytes
// gives "16 MiB".
std::string MiB(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g MiB", bytes / (1024.0 * 1024.0));
  return text;
}

// Goes through the UTF-16 path so non-ASCII names resolve; on false, errno is left set for the
// caller's message.
bool StatPath(const std::string& path, struct _stat64* st) { return _wstat64(WidePath(path).c_str(), st) == 0; }

std::string FileKind(unsigned mode) {
  if ((mode & _S_IFMT) == _S_IFDIR) return "a directory";
  if ((mode & _S_IFMT) == _S_IFCHR) return "a character device";
  if ((mode & _S_IFMT) == _S_IFIFO) return "a FIFO";
  return "not a regular file";
}

}  // namespace

// Only a regular file is opened, so a directory or device is reported by its kind rather than as a
// read failure. _O_NOINHERIT keeps the descriptor out of child processes.
int OpenRegularFile(const std::string& path) {
  struct _stat64 st {};
  if (!StatPath(path, &st)) throw FileError(path + ": cannot read: " + Reason(errno));
  if ((st.st_mode & _S_IFMT) != _S_IFREG) throw FileError(path + ": not a regular file but " + FileKind(st.st_mode));
  const int fd = _wopen(WidePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) throw FileError(path + ": cannot read: " + Reason(errno));
  return fd;
}

// The maxBytes limit is checked once against the length the descriptor reports and again after
// each read, because the length may be unknown or the file may grow. The descriptor is closed on
// every way out, including each throw.
std::string ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  const int fd = OpenRegularFile(path);
  std::string text;
  const auto tooLarge = [&](std::size_t size) {
    _close(fd);
    throw FileError(path + ": " + std::to_string(size) + " bytes is more than the " +
                    MiB(static_cast<double>(maxBytes)) + " a file of this kind may hold");
  };
  const long long size = _filelengthi64(fd);
  // A length of 0 or -1 (empty or unknown) skips this early check and leaves the limit to the
  // loop.
  if (size > 0 && static_cast<unsigned long long>(size) > maxBytes) tooLarge(static_cast<std::size_t>(size));
  char buffer[65536];
  for (;;) {
    const int n = _read(fd, buffer, sizeof buffer);
    if (n < 0) {
      const int error = errno;
      _close(fd);
      throw FileError(path + ": cannot read: " + Reason(error));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > maxBytes) tooLarge(text.size());
  }
  _close(fd);
  return text;
}

// The bytes go to a hidden temporary beside the path, ".name.pid.serial.tmp", which Commit renames
// over the path. The destructor deletes it if Commit never got that far.
FileWriter::FileWriter(const std::string& path) : path_(path) {
  struct _stat64 st {};
  // An existing path that is not a regular file is refused now, not at the rename; a missing path
  // is fine.
  if (StatPath(path, &st) && (st.st_mode & _S_IFMT) != _S_IFREG)
    throw FileError(path + ": cannot write: " +
                    ((st.st_mode & _S_IFMT) == _S_IFDIR ? Reason(EISDIR) : "it is " + FileKind(st.st_mode)));
  const std::filesystem::path final(path);
  if (!final.has_filename()) throw FileError(path + ": cannot write: " + Reason(EISDIR));
  // Shared by every writer in the process, so writers in the same process get distinct names; the
  // process id keeps processes apart.
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; fd_ < 0; ++attempt) {
    std::string name = ".";
    name += final.filename().string();
    name += '.';
    name += std::to_string(GetCurrentProcessId());
    name += '.';
    name += std::to_string(serial++);
    name += ".tmp";
    temp_ = (final.parent_path() / name).string();
    fd_ = _wopen(WidePath(temp_).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
    // EEXIST means the name is taken, so the loop tries the next serial. Any other error, or a
    // collision on attempt 101, throws, with temp_ cleared so the destructor deletes nothing it
    // did not create.
    if (fd_ < 0 && (errno != EEXIST || attempt > 100)) {
      const int error = errno;
      temp_.clear();
      throw FileError(path + ": cannot write: " + Reason(error));
    }
  }
}

FileWriter::~FileWriter() {
  if (fd_ >= 0) _close(fd_);
  if (!temp_.empty()) _wunlink(WidePath(temp_).c_str());
}

// _write may take fewer bytes than asked, so this loops. The first error is kept in error_, later
// calls write nothing, and Commit reports it.
bool FileWriter::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0 && error_ == 0) {
    // _write counts in an unsigned int, so 3 GiB goes in three 1 GiB calls.
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    const int n = _write(fd_, bytes, chunk);
    if (n < 0) {
      error_ = errno;
      break;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return error_ == 0;
}

void FileWriter::Commit() {
  const auto fail = [&](int error) { throw FileError(path_ + ": cannot write: " + Reason(error)); };
  if (error_) fail(error_);
  // On the disk before it has its name: after a crash the name holds the whole file or nothing.
  if (_commit(fd_) != 0) fail(errno);
  const int closed = _close(fd_);
  // Cleared before the result is checked, so the destructor does not close the descriptor a second
  // time.
  fd_ = -1;
  if (closed != 0) fail(errno);
  // Replaces an existing file in one step, as rename does on Linux.
  if (!MoveFileExW(WidePath(temp_).c_str(), WidePath(path_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw FileError(path_ + ": cannot write: " + SystemReason(GetLastError()));
  // Cleared only after a successful rename; any throw above leaves the temporary for the
  // destructor to delete.
  temp_.clear();
}

}  // namespace hostsim
#endif
