// Looks at the X display from outside the effect (kept apart: X's macros clash with GoogleTest).
#pragma once

// Top-level windows titled `title` on the display; -1 when the display cannot be opened.
int CountWindowsNamed(const char* title);
