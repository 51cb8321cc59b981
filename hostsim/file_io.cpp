// Reading and writing whole files, the same on every system; the calls that differ are in
// hostsim/platform/file_calls.h.
#include "hostsim/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hostsim/platform/file_calls.h"
#include "hostsim/scene/shown_text.h"
#include "hostsim/utf8_path.h"

namespace hostsim {
namespace {

namespace calls = file_calls;

// The C runtime's words wherever the error has an errno counterpart, so that a failure reads the
// same on every system; the system's own words otherwise.
std::string Reason(const std::error_code& error) {
  const std::error_condition common = error.default_error_condition();
  return common.category() == std::generic_category() ? std::strerror(common.value()) : error.message();
}

std::string Reason(int error) { return std::strerror(error); }

FileError CannotRead(const std::string& path, const std::error_code& error) {
  return FileError(path, "cannot read: " + Reason(error));
}

FileError CannotWrite(const std::string& path, const std::string& why) { return FileError(path, "cannot write: " + why); }

FileError NotRegular(const std::string& path, const calls::FileKind& kind) {
  return FileError(path, "not a regular file but " + kind.words);
}

std::string MiB(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g MiB", bytes / (1024.0 * 1024.0));
  return text;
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

FileError::FileError(const std::string& path, const std::string& problem)
    : std::runtime_error(QuotedPath(path) + ": " + problem), path_(path), problem_(problem) {}

RegularFile::RegularFile(const std::string& path) : path_(path) {
  // The kind first, so that nothing but a regular file is ever opened; and once open, the kind of
  // what was opened, in case something else took its place between.
  calls::FileKind kind;
  std::error_code error = calls::KindOf(path, &kind);
  if (error) throw CannotRead(path, error);
  if (!kind.regular) throw NotRegular(path, kind);
  fd_ = calls::OpenToRead(path, &kind, &error);
  if (fd_ < 0) throw CannotRead(path, error);
  if (!kind.regular) {
    calls::Close(fd_);
    throw NotRegular(path, kind);
  }
}

RegularFile::~RegularFile() { calls::Close(fd_); }

long long RegularFile::Size() const { return calls::SizeOf(fd_); }

std::size_t RegularFile::Read(void* data, std::size_t size) const {
  std::size_t done = 0;
  while (done < size) {
    std::error_code error;
    const long long n = calls::ReadSome(fd_, static_cast<char*>(data) + done, size - done, &error);
    if (n < 0) throw CannotRead(path_, error);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void RegularFile::Rewind() const {
  if (const std::error_code error = calls::Rewind(fd_)) throw CannotRead(path_, error);
}

std::string ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  const RegularFile file(path);
  const auto tooLarge = [&](std::size_t size) {
    return FileError(path, std::to_string(size) + " bytes is more than the " +
                     MiB(static_cast<double>(maxBytes)) + " a file of this kind may hold");
  };
  const long long size = file.Size();
  if (size > 0 && static_cast<unsigned long long>(size) > maxBytes) throw tooLarge(static_cast<std::size_t>(size));
  // Room for the whole file at once: grown step by step, a large file is copied again at each step.
  std::string text;
  if (size > 0) text.reserve(static_cast<std::size_t>(size) + 1);
  char buffer[65536];
  for (std::size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;) {
    text.append(buffer, n);
    if (text.size() > maxBytes) throw tooLarge(text.size());  // it grew while read
  }
  return text;
}

FileWriter::FileWriter(const std::string& path) : path_(path) {
  const std::filesystem::path final = PathFromUtf8(path);
  if (!final.has_filename()) throw CannotWrite(path, Reason(EISDIR));
  const std::filesystem::path folder = final.parent_path();
  finalName_ = Utf8Of(final.filename());
  // The temporary file is made and renamed within the open folder, so whenever the final path fits
  // the system's limit on paths, so does the temporary one, however much longer its name.
  if (const std::error_code error = calls::OpenFolder(folder.empty() ? "." : Utf8Of(folder), &folder_))
    throw CannotWrite(path, Reason(error));
  try {
    Begin();
  } catch (...) {
    calls::CloseFolder(&folder_);
    throw;
  }
}

void FileWriter::Begin() {
  calls::FileKind kind;
  if (!calls::KindIn(folder_, finalName_, &kind) && !kind.regular)
    throw CannotWrite(path_, kind.directory ? Reason(EISDIR) : "it is " + kind.words);
  // Said here in the same words on every system: Windows' own for it vary, and some mislead.
  const std::size_t longest = calls::LongestName(folder_);
  if (calls::NameLength(finalName_) > longest) throw CannotWrite(path_, Reason(ENAMETOOLONG));
  // Hidden and unique to this process and write; a run ended by a kill that cannot be caught may
  // leave one behind, never a broken file under the final name. Whatever already has the name (a
  // file left by another run, a link) is passed over, never written through.
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; fd_ < 0; ++attempt) {
    const std::string tail = '.' + std::to_string(calls::ProcessId()) + '.' + std::to_string(serial++) + ".tmp";
    std::string name = ".";  // appended, not "." + ...: GCC 12 takes that for an overlapping copy
    const std::size_t taken = 1 + tail.size();
    name += TemporaryStem(finalName_, longest > taken ? longest - taken : 1);
    name += tail;
    std::error_code error;
    fd_ = calls::CreateNew(folder_, name, &error);
    if (fd_ >= 0) temp_ = name;
    if (fd_ < 0 && (error != std::errc::file_exists || attempt > 100)) throw CannotWrite(path_, Reason(error));
  }
}

FileWriter::~FileWriter() {
  if (fd_ >= 0) calls::Close(fd_);
  if (!temp_.empty()) calls::Remove(folder_, temp_);
  calls::CloseFolder(&folder_);
}

bool FileWriter::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0 && !error_) {
    const long long n = calls::WriteSome(fd_, bytes, size, &error_);
    if (n < 0) break;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return !error_;
}

void FileWriter::Commit() {
  const auto fail = [&](const std::error_code& error) { throw CannotWrite(path_, Reason(error)); };
  if (error_) fail(error_);
  // On the disk before it has its name: after a crash the name holds the whole file or nothing.
  if (const std::error_code error = calls::Flush(fd_)) fail(error);
  const std::error_code closed = calls::Close(fd_);
  fd_ = -1;
  if (closed) fail(closed);
  if (const std::error_code error = calls::Replace(folder_, temp_, finalName_)) fail(error);
  temp_.clear();
}

}  // namespace hostsim
