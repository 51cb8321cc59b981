#include "hostsim/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace hostsim {
namespace {

std::string Reason(int error) { return std::strerror(error); }

std::string MiB(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g MiB", bytes / (1024.0 * 1024.0));
  return text;
}

// Writes go through here so that a stop signal arriving mid-call does not read as a failure.
ssize_t WriteSome(int fd, const void* data, std::size_t size) {
  ssize_t n;
  do n = ::write(fd, data, size);
  while (n < 0 && errno == EINTR);
  return n;
}

// What a path names, in words, for a path that is not a regular file.
std::string FileKind(unsigned mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The final name cut to at most `room` bytes, never inside a UTF-8 character: the temporary name
// adds its own bytes, and must fit wherever the final name does.
std::string TemporaryStem(const std::string& name, std::size_t room) {
  if (name.size() <= room) return name;
  std::size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

}  // namespace

int OpenRegularFile(const std::string& path) {
  // stat first, so that nothing but a regular file is ever opened; O_NONBLOCK besides, so that a
  // FIFO swapped in between cannot make open wait for a writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw FileError(path + ": cannot read: " + Reason(errno));
  if (!S_ISREG(st.st_mode)) throw FileError(path + ": not a regular file but " + FileKind(st.st_mode));
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError(path + ": cannot read: " + Reason(errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(path + ": not a regular file but " + FileKind(st.st_mode));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  const int fd = OpenRegularFile(path);
  struct stat st {};
  std::string text;
  const auto tooLarge = [&](std::size_t size) {
    ::close(fd);
    throw FileError(path + ": " + std::to_string(size) + " bytes is more than the " +
                    MiB(static_cast<double>(maxBytes)) + " a file of this kind may hold");
  };
  if (::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) > maxBytes) tooLarge(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw FileError(path + ": cannot read: " + Reason(error));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > maxBytes) tooLarge(text.size());  // it grew while read
  }
  ::close(fd);
  return text;
}

FileWriter::FileWriter(const std::string& path) : path_(path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw FileError(path + ": cannot write: " + (S_ISDIR(st.st_mode) ? Reason(EISDIR) : "it is " + FileKind(st.st_mode)));
  const std::filesystem::path final(path);
  if (!final.has_filename()) throw FileError(path + ": cannot write: " + Reason(EISDIR));
  // Hidden and unique to this process and write; a run ended by SIGKILL may leave one behind, never
  // a broken file under the final name.
  static std::atomic<unsigned> serial{0};
  const std::filesystem::path folder = final.parent_path();
  const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    const std::string tail = '.' + std::to_string(::getpid()) + '.' + std::to_string(serial++) + ".tmp";
    std::string name = ".";  // appended, not "." + ...: GCC 12 takes that for an overlapping copy
    const long room = (longest > 0 ? longest : 255) - 1 - static_cast<long>(tail.size());
    name += TemporaryStem(final.filename().string(), static_cast<std::size_t>(std::max(room, 1L)));
    name += tail;
    temp_ = (folder / name).string();
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt > 100)) {
      const int error = errno;
      temp_.clear();
      throw FileError(path + ": cannot write: " + Reason(error));
    }
  }
}

FileWriter::~FileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool FileWriter::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0 && error_ == 0) {
    const ssize_t n = WriteSome(fd_, bytes, size);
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
  if (::fsync(fd_) != 0) fail(errno);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && errno != EINTR) fail(errno);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) fail(errno);
  temp_.clear();
}

}  // namespace hostsim
