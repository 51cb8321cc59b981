/*
 * Linux side of effect loading: the property list is read from the library's ".pipl" ELF section
 * as plain file bytes, and the library is opened with dlopen and searched with dlsym.
 */
#include <dlfcn.h>

#include "hostsim/platform/effect_library.h"
#include "hostsim/platform/linux/elf_section.h"

namespace hostsim {

std::vector<std::uint8_t> ReadEffectPropertyList(const std::string& path, std::string* error) {
  return ReadElfSection(path, ".pipl", error);
}

void* LoadEffectLibrary(const std::string& path, std::string* error) {
  // RTLD_NOW resolves every symbol at load, so a missing one fails here with dlerror's text.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library && error) *error = dlerror();
  return library;
}

void* FindEffectFunction(void* library, const std::string& name) { return dlsym(library, name.c_str()); }

void UnloadEffectLibrary(void* library) { dlclose(library); }

}  // namespace hostsim
