// Runs a program with a UTF-16 command line, so that every argument reaches it whole whatever the
// ANSI code page, and reads its output against a deadline.
#include <windows.h>

#include <string>
#include <vector>

#include "hostsim/platform/windows/wide_path.h"
#include "tests/platform/run_program.h"

namespace {

// Quoted so that the C runtime and CommandLineToArgvW read the argument back as it was: backslashes
// are literal except in a run before a quote, where each is doubled.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    for (; it != arg.end() && *it == L'\\'; ++it) ++backslashes;
    if (it == arg.end()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    quoted.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    quoted.push_back(*it);
  }
  return quoted + L"\"";
}

}  // namespace

CommandResult RunProgram(const std::vector<std::string>& args, int deadlineSeconds) {
  CommandResult result;
  std::wstring line;
  for (const std::string& a : args) line += (line.empty() ? L"" : L" ") + Quoted(hostsim::WidePath(a));
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return result;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                               nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  if (!started) {
    result.output = "cannot start the program: error " + std::to_string(GetLastError());
    CloseHandle(readEnd);
    return result;
  }
  CloseHandle(process.hThread);
  // Polled, not read until the pipe closes: a program of its own that the child left running could
  // hold the pipe open long after the child has gone.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(deadlineSeconds) * 1000;
  bool ended = false, late = false;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;  // every writer gone
    if (available) {
      char buffer[4096];
      DWORD read = 0;
      if (!ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &read, nullptr)) break;
      result.output.append(buffer, read);
      continue;
    }
    if (ended) break;  // and all it wrote is read
    if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
      ended = true;
    } else if (GetTickCount64() > deadline) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, 10000);
      ended = late = true;
    }
  }
  DWORD status = 0;
  result.status = !late && GetExitCodeProcess(process.hProcess, &status) ? static_cast<int>(status) : -1;
  if (late) result.output += "\n[still running after " + std::to_string(deadlineSeconds) + " s: ended]\n";
  CloseHandle(process.hProcess);
  CloseHandle(readEnd);
  return result;
}
