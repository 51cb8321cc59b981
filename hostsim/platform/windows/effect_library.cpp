/*
 * Windows side of effect loading: the property list is a "PIPL" resource read from the library
 * mapped only as data, and the library itself is loaded with LoadLibraryW and searched with
 * GetProcAddress. Paths go from UTF-8 to UTF-16 through WidePath, and failures carry the system's
 * message.
 */
#include <windows.h>

#include "hostsim/platform/effect_library.h"
#include "hostsim/platform/windows/wide_path.h"
#include "hostsim/scene/shown_text.h"

namespace hostsim {
namespace {

constexpr WORD kPropertyListId = 16000;
constexpr WORD kPropertyListLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// FormatMessage allocates the text here and LocalFree releases it. Trailing line breaks and full
// stops are stripped, and "error N" stands in when the system has no message.
std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

}  // namespace

std::vector<std::uint8_t> ReadEffectPropertyList(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = QuotedPath(path) + ": " + why;
    return std::vector<std::uint8_t>{};
  };
  // As data: the library's code does not run for this.
  HMODULE image = LoadLibraryExW(WidePath(path).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!image) return fail(SystemMessage(GetLastError()));
  std::vector<std::uint8_t> bytes;
  // Only this type, id and language are looked up, so the same id in another language is not
  // found. A resource that is found but cannot be loaded, or is empty, fails the same way as a
  // missing one.
  if (HRSRC found = FindResourceExW(image, L"PIPL", MAKEINTRESOURCEW(kPropertyListId), kPropertyListLanguage)) {
    HGLOBAL loaded = LoadResource(image, found);
    const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    // Copied out because the data points into the image that FreeLibrary unmaps next.
    if (data) bytes.assign(data, data + SizeofResource(image, found));
  }
  FreeLibrary(image);
  if (bytes.empty()) return fail("no PIPL resource 16000 in English (United States)");
  return bytes;
}

void* LoadEffectLibrary(const std::string& path, std::string* error) {
  // Unlike the read above, this runs the library's initialisation.
  HMODULE library = LoadLibraryW(WidePath(path).c_str());
  if (!library && error) *error = SystemMessage(GetLastError());
  return library;
}

void* FindEffectFunction(void* library, const std::string& name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

void UnloadEffectLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace hostsim
