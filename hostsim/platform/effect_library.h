// Loading the effect: where its property list is read from and how its library is opened, as
// each system's host does it (the ".pipl" section and dlopen on Linux, the "PIPL" resource and
// LoadLibrary on Windows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

// The property list's bytes as the library file carries them, read without running any of its
// code; empty, with the reason in *error, when there is none.
std::vector<std::uint8_t> ReadEffectPropertyList(const std::string& path, std::string* error);

// Loads the library (running its static initialisation); null, with the reason in *error, on failure.
void* LoadEffectLibrary(const std::string& path, std::string* error);

// The exported function of that name, or null.
void* FindEffectFunction(void* library, const std::string& name);

// Unloads the library (running its static destruction).
void UnloadEffectLibrary(void* library);

}  // namespace hostsim
