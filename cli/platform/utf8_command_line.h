// The command works in UTF-8 on every system: its arguments, the paths made from them, and the text
// it prints (one implementation per system in cli/platform/).
#pragma once

#include <string>
#include <vector>

namespace numbrell_cli {

// The command's arguments in UTF-8, as a null-ended argv that lives as long as this. On Linux they
// are the ones given; on Windows they are read from the system in UTF-16, since the C runtime's
// argv holds them in the ANSI code page, which has no "日本" and, in most places, no "é" either.
class Utf8CommandLine {
 public:
  Utf8CommandLine(int argc, char** argv);
  Utf8CommandLine(const Utf8CommandLine&) = delete;
  Utf8CommandLine& operator=(const Utf8CommandLine&) = delete;

  int argc() const { return static_cast<int>(arguments_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

// Makes a console that standard output or error is on show the UTF-8 the command prints, until the
// process exits; text sent to a pipe or a file goes out as it is, in UTF-8. Nothing to do on Linux.
void ShowUtf8OnConsole();

}  // namespace numbrell_cli
