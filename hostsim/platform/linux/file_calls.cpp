// Files on Linux, behind hostsim/platform/file_calls.h: POSIX descriptors, flushed with fsync and
// replaced with rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hostsim/platform/file_calls.h"

namespace hostsim::file_calls {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

FileKind KindOfMode(mode_t mode) {
  FileKind kind;
  kind.regular = S_ISREG(mode);
  kind.directory = S_ISDIR(mode);
  kind.words = S_ISDIR(mode)    ? "a directory"
               : S_ISCHR(mode)  ? "a character device"
               : S_ISBLK(mode)  ? "a block device"
               : S_ISFIFO(mode) ? "a FIFO"
               : S_ISSOCK(mode) ? "a socket"
                                : "not a regular file";
  return kind;
}

}  // namespace

std::error_code KindOf(const std::string& path, FileKind* kind) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return LastError();
  *kind = KindOfMode(st.st_mode);
  return {};
}

int OpenToRead(const std::string& path, FileKind* opened, std::error_code* error) {
  // O_NONBLOCK, so that a FIFO swapped in since the caller looked cannot make open wait for a writer.
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = LastError();
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) st.st_mode = 0;
  *opened = KindOfMode(st.st_mode);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

long long SizeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::error_code Rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0 ? std::error_code() : LastError(); }

long long ReadSome(int fd, void* data, std::size_t size, std::error_code* error) {
  ssize_t n;
  do n = ::read(fd, data, size);
  while (n < 0 && errno == EINTR);
  if (n < 0) *error = LastError();
  return n;
}

long long WriteSome(int fd, const void* data, std::size_t size, std::error_code* error) {
  ssize_t n;
  do n = ::write(fd, data, size);
  while (n < 0 && errno == EINTR);
  if (n < 0) *error = LastError();
  return n;
}

// O_PATH: the folder is only named through, so it needs no permission to be read.
std::error_code OpenFolder(const std::string& path, Folder* folder) {
  int fd;
  do fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return LastError();
  folder->fd = fd;
  folder->path = path;
  return {};
}

void CloseFolder(Folder* folder) {
  if (folder->fd >= 0) ::close(folder->fd);
  folder->fd = -1;
}

std::error_code KindIn(const Folder& folder, const std::string& name, FileKind* kind) {
  struct stat st {};
  if (::fstatat(folder.fd, name.c_str(), &st, 0) != 0) return LastError();
  *kind = KindOfMode(st.st_mode);
  return {};
}

std::size_t LongestName(const Folder& folder) {
  const long longest = ::fpathconf(folder.fd, _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

std::size_t NameLength(const std::string& name) { return name.size(); }

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

// O_EXCL with O_CREAT fails on a link of the name too, so a planted one is never followed.
int CreateNew(const Folder& folder, const std::string& name, std::error_code* error) {
  int fd;
  do fd = ::openat(folder.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) *error = LastError();
  return fd;
}

std::error_code Flush(int fd) { return ::fsync(fd) == 0 ? std::error_code() : LastError(); }

// Interrupted, Linux has closed the descriptor all the same, and the data was flushed before.
std::error_code Close(int fd) { return ::close(fd) == 0 || errno == EINTR ? std::error_code() : LastError(); }

std::error_code Replace(const Folder& folder, const std::string& from, const std::string& to) {
  return ::renameat(folder.fd, from.c_str(), folder.fd, to.c_str()) == 0 ? std::error_code() : LastError();
}

void Remove(const Folder& folder, const std::string& name) { ::unlinkat(folder.fd, name.c_str(), 0); }

}  // namespace hostsim::file_calls
