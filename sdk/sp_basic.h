// The basic suite: every other suite is acquired through it by name and version.
#pragma once

#include "a_types.h"

struct SPBasicSuite {
  // Writes the suite's function table to *suite; kSPSuiteNotFoundError when the host has no such
  // suite at that version.
  SPErr (*AcquireSuite)(const char* name, A_long version, const void** suite);
  // Gives back one acquisition made with AcquireSuite.
  SPErr (*ReleaseSuite)(const char* name, A_long version);
};
