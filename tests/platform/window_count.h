// Looks at the X display from outside the effect (kept apart: X's macros clash with GoogleTest).
#pragma once

// This process's top-level windows titled `title`; -1 when the display cannot be opened.
int CountWindowsNamed(const char* title);
