// Files the host reads and writes: reads take regular files only, so a device or a FIFO cannot
// stream without end or block; writes go to a temporary file in the same folder that is renamed
// into place once complete, so a file under its final name is always whole.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <system_error>

#include "hostsim/platform/file_calls.h"

namespace hostsim {

// A file that cannot be read or written; the message names the path (quoted, its control
// characters escaped) and says why, with the system's reason where it has one.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& path, const std::string& problem);
  const std::string& path() const { return path_; }
  // What is wrong, without the path: for a caller that names the file its own way.
  const std::string& problem() const { return problem_; }

 private:
  std::string path_, problem_;
};

// A regular file open for reading (links followed), opened without ever blocking on it and closed
// when this goes. Throws FileError for a missing file or anything that is not a regular file.
class RegularFile {
 public:
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // Its size as the system reports it; negative where it reports none.
  long long Size() const;
  // Reads up to size bytes, fewer only at the end of the file; throws FileError naming the path.
  std::size_t Read(void* data, std::size_t size) const;
  // Reads from the start again; throws FileError naming the path.
  void Rewind() const;

 private:
  std::string path_;
  int fd_;
};

// The whole of a regular file of at most maxBytes; throws FileError.
std::string ReadRegularFile(const std::string& path, std::size_t maxBytes);

// Writes a file under a temporary name beside `path` and renames it into place on Commit().
// Until then the final name is untouched; a writer destroyed uncommitted removes its temporary file.
class FileWriter {
 public:
  explicit FileWriter(const std::string& path);  // throws FileError
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // False once a write has failed; the first failure is kept for Commit() to report.
  bool Write(const void* data, std::size_t size);
  // Flushes the data to the disk and renames the file into place; throws FileError.
  void Commit();

 private:
  void Begin();

  std::string path_, finalName_;
  file_calls::Folder folder_;
  std::string temp_;  // the temporary file's name in the folder, while it exists
  int fd_ = -1;
  std::error_code error_;  // of the first failed write
};

}  // namespace hostsim
