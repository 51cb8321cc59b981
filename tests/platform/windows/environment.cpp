/*
 * Sets or removes an environment variable through the C runtime's _putenv_s.
 */
#include "tests/platform/environment.h"

#include <cstdlib>

void SetEnvironmentValue(const char* name, const char* value) {
  _putenv_s(name, value ? value : "");  // empty removes it
}
