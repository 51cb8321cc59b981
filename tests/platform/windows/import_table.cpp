/*
 * Rewrites a loaded module's import address table in place and watches the loader so the effect
 * library's imports can be rewritten the moment it is mapped. PointImportsAt walks the PE headers
 * to each imported library's name and address arrays and swaps matching slots.
 * PointEffectImportsOnEveryLoad registers OnLibraryLoaded with the loader, passing the pointing
 * function through the notice's context, and points an already loaded copy directly.
 */
#include "tests/platform/windows/import_table.h"

#include <cstring>
#include <string>

void PointImportsAt(HMODULE module, std::initializer_list<ImportStandIn> standIns) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // The descriptor array ends with an entry whose Name is zero.
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); library->Name;
       ++library) {
    // OriginalFirstThunk keeps the imported names and FirstThunk the addresses actually called;
    // both advance together, so the nth name belongs to the nth slot.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // Imports by ordinal carry no name to match and are left alone.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
      for (const ImportStandIn& standIn : standIns) {
        if (std::strcmp(name, standIn.name) != 0) continue;
        DWORD protection = 0;
        // The table may lie on read-only pages, so the slot is made writable for the store and its
        // old protection put back.
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
        slots->u1.Function = reinterpret_cast<ULONG_PTR>(standIn.function);
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      }
    }
  }
}

namespace {

std::wstring EffectFileName() {
  std::string path = NUMBRELL_EFFECT_PATH;
  // Keeps the file name alone; each byte becomes one wide character, so only an ASCII name
  // converts as written.
  if (const auto slash = path.find_last_of("/\\"); slash != std::string::npos) path.erase(0, slash + 1);
  return std::wstring(path.begin(), path.end());
}

// The loader's notice of a library just mapped, before any of its code has run.
struct CountedString {
  USHORT bytes, capacity;
  const wchar_t* text;
};
struct LoadedLibrary {
  ULONG flags;
  const CountedString* fullName;
  const CountedString* baseName;
  void* base;
  ULONG size;
};
constexpr ULONG kLibraryLoaded = 1;
using LoadNotice = VOID(CALLBACK*)(ULONG reason, const LoadedLibrary* library, void* context);
using RegisterLoadNotice = LONG(NTAPI*)(ULONG flags, LoadNotice notice, void* context, void** cookie);

// `context` is the function to call, as registered.
VOID CALLBACK OnLibraryLoaded(ULONG reason, const LoadedLibrary* library, void* context) {
  static const std::wstring effect = EffectFileName();
  if (reason != kLibraryLoaded || !library->baseName) return;
  // The count is in bytes and the text need not end in a null, hence the explicit length.
  const std::wstring name(library->baseName->text, library->baseName->bytes / sizeof(wchar_t));
  // Compared without case, as Windows matches file names.
  if (_wcsicmp(name.c_str(), effect.c_str()) == 0)
    reinterpret_cast<void (*)(HMODULE)>(context)(static_cast<HMODULE>(library->base));
}

}  // namespace

void PointEffectImportsOnEveryLoad(void (*point)(HMODULE)) {
  const auto registerNotice = SystemFunction<RegisterLoadNotice>("ntdll.dll", "LdrRegisterDllNotification");
  void* cookie = nullptr;
  // Registering before the check below means a load landing between the two steps is still caught
  // by the notice.
  if (registerNotice) registerNotice(0, &OnLibraryLoaded, reinterpret_cast<void*>(point), &cookie);
  if (HMODULE loaded = GetModuleHandleW(EffectFileName().c_str())) point(loaded);
}
