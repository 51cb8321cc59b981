#include <windows.h>

#include <string>

#include "tests/platform/window_count.h"

// Windows has no X display; the count is of this process's top-level windows, hidden ones too.
int CountWindowsNamed(const char* title) {
  struct Search {
    const char* title;
    int count;
  } search{title, 0};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        // Not GetWindowText: for another thread's window it sends a message that thread may never read.
        wchar_t text[256] = {};
        const int length = InternalGetWindowText(window, text, 256);
        const std::wstring title(s->title, s->title + std::char_traits<char>::length(s->title));
        if (process == GetCurrentProcessId() && std::wstring(text, static_cast<std::size_t>(length)) == title) ++s->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}
