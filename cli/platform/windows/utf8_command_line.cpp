// The command line read in UTF-16 and turned into UTF-8; the console shown UTF-8
// (cli/platform/utf8_command_line.h).
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "cli/platform/utf8_command_line.h"

namespace numbrell_cli {
namespace {

std::string Utf8(const wchar_t* text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return "";
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), bytes, nullptr, nullptr);
  utf8.pop_back();  // the terminating null
  return utf8;
}

bool OnConsole(DWORD stream) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

UINT gEarlierCodePage = 0;

// The console outlives the command and is shared with the shell that started it.
void GiveBackCodePage() { SetConsoleOutputCP(gEarlierCodePage); }

}  // namespace

Utf8CommandLine::Utf8CommandLine(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide) {
    for (int i = 0; i < count; ++i) arguments_.push_back(Utf8(wide[i]));
    LocalFree(wide);
  } else {  // out of memory: the runtime's reading is better than none
    arguments_.assign(argv, argv + argc);
  }
  for (std::string& a : arguments_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
}

void ShowUtf8OnConsole() {
  if (!OnConsole(STD_OUTPUT_HANDLE) && !OnConsole(STD_ERROR_HANDLE)) return;
  gEarlierCodePage = GetConsoleOutputCP();
  if (gEarlierCodePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  std::atexit(&GiveBackCodePage);
}

}  // namespace numbrell_cli
