// Counts windows from outside the effect: on the X display on Linux (kept apart: X's macros clash
// with GoogleTest), among the process's own on Windows (tests/platform/windows/probe.cpp).
#pragma once

// This process's top-level windows titled `title`; -1 when the display cannot be opened.
int CountWindowsNamed(const char* title);
