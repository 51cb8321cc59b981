/*
 * Hands the address to the shell's open action and ignores the result.
 */
#include <windows.h>
#include <shellapi.h>

#include "effect/platform/page_opener.h"

void OpenWebPage(const char* address) {
  ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}
