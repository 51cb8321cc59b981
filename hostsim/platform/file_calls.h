// The system's side of hostsim/file_io.cpp, one implementation per system
// (hostsim/platform/<system>/file_calls.cpp). Descriptors are the C runtime's on both; a failure
// comes back as an error code that the shared code puts in words.
#pragma once

#include <cstddef>
#include <string>
#include <system_error>

namespace hostsim::file_calls {

// What a path names, in words when it is not a regular file ("a directory", "a FIFO", ...).
struct FileKind {
  bool regular = false;
  bool directory = false;
  std::string words;
};

// The kind of what the path names, links followed; an error where nothing can be found there.
std::error_code KindOf(const std::string& path, FileKind* kind);

// Opens the path for reading without ever blocking on it, and says what was opened (which may no
// longer be what KindOf saw); -1 with *error on failure.
int OpenToRead(const std::string& path, FileKind* opened, std::error_code* error);

// The file's size in bytes, or -1 where the system does not say.
long long SizeOf(int fd);

// Moves back to the file's first byte.
std::error_code Rewind(int fd);

// Reads or writes some bytes, at least one unless at the end of the file; -1 with *error on failure.
// A stop signal arriving during the call is not a failure.
long long ReadSome(int fd, void* data, std::size_t size, std::error_code* error);
long long WriteSome(int fd, const void* data, std::size_t size, std::error_code* error);

// A folder that files are made in, renamed in and removed from by their names alone, so that only
// a name's own length limit applies and not the path's: the open folder on Linux, its path on
// Windows.
struct Folder {
  int fd = -1;
  std::string path;
};

// Opens the folder; an error where it cannot be (missing, not a folder, ...).
std::error_code OpenFolder(const std::string& path, Folder* folder);
void CloseFolder(Folder* folder);

// The kind of what the folder holds under the name, links followed.
std::error_code KindIn(const Folder& folder, const std::string& name, FileKind* kind);

// The longest name a file of the folder can have, and the length of a name, in the units the
// system counts: bytes on Linux, UTF-16 units on Windows (never more than the name's bytes).
std::size_t LongestName(const Folder& folder);
std::size_t NameLength(const std::string& name);

// This process's number, which keeps temporary names of different processes apart.
unsigned long ProcessId();

// Creates a new file in the folder for writing, failing if anything (a link too) has the name.
int CreateNew(const Folder& folder, const std::string& name, std::error_code* error);

// Puts the file's data on the disk.
std::error_code Flush(int fd);

// Closes the descriptor; it is gone whatever comes back.
std::error_code Close(int fd);

// Renames `from` to `to` within the folder in one step, replacing a file there.
std::error_code Replace(const Folder& folder, const std::string& from, const std::string& to);

// Removes the folder's file of the name; nothing is said when it cannot be.
void Remove(const Folder& folder, const std::string& name);

}  // namespace hostsim::file_calls
