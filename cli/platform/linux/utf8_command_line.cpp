// Arguments and terminals are UTF-8 already (cli/platform/utf8_command_line.h).
#include "cli/platform/utf8_command_line.h"

namespace numbrell_cli {

Utf8CommandLine::Utf8CommandLine(int argc, char** argv) : arguments_(argv, argv + argc) {
  for (std::string& a : arguments_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
}

void ShowUtf8OnConsole() {}

}  // namespace numbrell_cli
