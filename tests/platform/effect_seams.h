// Seams that the test binary puts in the effect library's calls to the system, to widen races the
// tests look for; the library itself has none. One implementation per platform (tests/platform/):
// on Linux the test binary's own definitions of the calls, which the library binds to first; on
// Windows stand-ins in the library's import table.
#pragma once

#include <chrono>

// Stops the thread that makes the effect's next GL context, for good, partway through the creation
// (at the naming or making of its window), so that any lock it is made under stays held.
void HoldTheNextContextCreation();

// Whether a creation has been stopped by HoldTheNextContextCreation, waiting up to `within`.
bool AContextCreationIsHeld(std::chrono::milliseconds within);
