// This process's environment variables, set as each system's C runtime sets them.
#pragma once

// Sets the variable, or removes it when value is null.
void SetEnvironmentValue(const char* name, const char* value);
