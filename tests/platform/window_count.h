// Counts windows from outside the effect (tests/platform/<system>/window_count.cpp): on the X
// display on Linux, among the process's own on Windows. Apart from the other probes because X's
// macros clash with GoogleTest.
#pragma once

// This process's top-level windows titled `title`; -1 when the display cannot be opened.
int CountWindowsNamed(const char* title);
