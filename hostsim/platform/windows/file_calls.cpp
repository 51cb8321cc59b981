// Files on Windows, behind hostsim/platform/file_calls.h: descriptors of the C runtime in binary
// mode on UTF-16 paths, flushed with _commit and replaced with MoveFileExW.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>

#include "hostsim/platform/file_calls.h"
#include "hostsim/platform/windows/wide_path.h"

namespace hostsim::file_calls {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

FileKind KindOfMode(unsigned mode) {
  FileKind kind;
  kind.regular = (mode & _S_IFMT) == _S_IFREG;
  kind.directory = (mode & _S_IFMT) == _S_IFDIR;
  kind.words = kind.directory                  ? "a directory"
               : (mode & _S_IFMT) == _S_IFCHR ? "a character device"
               : (mode & _S_IFMT) == _S_IFIFO ? "a FIFO"
                                              : "not a regular file";
  return kind;
}

// The C runtime counts bytes in an unsigned int: larger amounts go in pieces.
unsigned Piece(std::size_t size) { return size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size); }

}  // namespace

std::error_code KindOf(const std::string& path, FileKind* kind) {
  struct _stat64 st {};
  if (_wstat64(WidePath(path).c_str(), &st) != 0) return LastError();
  *kind = KindOfMode(st.st_mode);
  return {};
}

// Opening a file on Windows does not wait for a writer, whatever it is.
int OpenToRead(const std::string& path, FileKind* opened, std::error_code* error) {
  const int fd = _wopen(WidePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    *error = LastError();
    return -1;
  }
  struct _stat64 st {};
  *opened = KindOfMode(_fstat64(fd, &st) == 0 ? st.st_mode : 0);
  return fd;
}

long long SizeOf(int fd) { return _filelengthi64(fd); }

std::error_code Rewind(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0 ? std::error_code() : LastError(); }

long long ReadSome(int fd, void* data, std::size_t size, std::error_code* error) {
  const int n = _read(fd, data, Piece(size));
  if (n < 0) *error = LastError();
  return n;
}

long long WriteSome(int fd, const void* data, std::size_t size, std::error_code* error) {
  const int n = _write(fd, data, Piece(size));
  if (n < 0) *error = LastError();
  return n;
}

// Windows has no calls relative to an open folder; names are joined to its path.
std::error_code OpenFolder(const std::string& path, Folder* folder) {
  FileKind kind;
  if (const std::error_code error = KindOf(path, &kind)) return error;
  if (!kind.directory) return std::make_error_code(std::errc::not_a_directory);
  folder->path = path;
  return {};
}

void CloseFolder(Folder*) {}

static std::wstring PathIn(const Folder& folder, const std::string& name) {
  return (std::filesystem::path(WidePath(folder.path)) / WidePath(name)).wstring();
}

std::error_code KindIn(const Folder& folder, const std::string& name, FileKind* kind) {
  struct _stat64 st {};
  if (_wstat64(PathIn(folder, name).c_str(), &st) != 0) return LastError();
  *kind = KindOfMode(st.st_mode);
  return {};
}

// Every file system Windows writes to takes names of up to 255 UTF-16 units; asking the volume
// instead costs a message on standard error under Wine for every file on its root drive.
std::size_t LongestName(const Folder&) { return 255; }

std::size_t NameLength(const std::string& name) { return WidePath(name).size(); }

unsigned long ProcessId() { return GetCurrentProcessId(); }

int CreateNew(const Folder& folder, const std::string& name, std::error_code* error) {
  const int fd = _wopen(PathIn(folder, name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                        _S_IREAD | _S_IWRITE);
  if (fd < 0) *error = LastError();
  return fd;
}

std::error_code Flush(int fd) { return _commit(fd) == 0 ? std::error_code() : LastError(); }

std::error_code Close(int fd) { return _close(fd) == 0 ? std::error_code() : LastError(); }

// Replaces an existing file in one step, as rename does on Linux.
std::error_code Replace(const Folder& folder, const std::string& from, const std::string& to) {
  if (MoveFileExW(PathIn(folder, from).c_str(), PathIn(folder, to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return {};
  return {static_cast<int>(GetLastError()), std::system_category()};
}

void Remove(const Folder& folder, const std::string& name) { _wunlink(PathIn(folder, name).c_str()); }

}  // namespace hostsim::file_calls
