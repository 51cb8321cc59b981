// "AEGP Memory Suite" 1: host memory handles the effect reads strings from.
#include <cstring>

#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"

namespace hostsim {
namespace {

// Memory handles are pointers returned by this pool, cast, and Find checks them before any access.
RefPool<MemoryBlock>& Blocks() { return Host::Current().aegp().memory; }

// The name and flags arguments are ignored; the block is zero-filled to the requested size.
A_Err NewMemHandle(AEGP_PluginID plugin_id, const A_char*, AEGP_MemSize size, A_long, AEGP_MemHandle* handle) {
  return HostCall("AEGP_NewMemHandle", [&]() -> A_Err {
    NotePluginId("AEGP_NewMemHandle", plugin_id);
    if (!handle) return A_Err_PARAMETER;
    MemoryBlock block;
    block.bytes.assign(static_cast<size_t>(size), 0);
    *handle = reinterpret_cast<AEGP_MemHandle>(Blocks().New(std::move(block)));
    return A_Err_NONE;
  });
}

A_Err FreeMemHandle(AEGP_MemHandle handle) {
  return HostRelease("AEGP_FreeMemHandle",
                     [&]() -> A_Err { return Blocks().Dispose(handle) ? A_Err_NONE : A_Err_PARAMETER; });
}

A_Err LockMemHandle(AEGP_MemHandle handle, void** memory) {
  return HostCall("AEGP_LockMemHandle", [&]() -> A_Err {
    MemoryBlock* block = Blocks().Find(handle);
    if (!block || !memory) return A_Err_PARAMETER;
    // Locking only increments a counter; the returned pointer addresses the block's own byte
    // vector.
    ++block->locks;
    *memory = block->bytes.data();
    return A_Err_NONE;
  });
}

A_Err UnlockMemHandle(AEGP_MemHandle handle) {
  return HostCall("AEGP_UnlockMemHandle", [&]() -> A_Err {
    MemoryBlock* block = Blocks().Find(handle);
    // Unlocking more often than locking returns A_Err_PARAMETER, so the counter never goes below
    // zero.
    if (!block || block->locks == 0) return A_Err_PARAMETER;
    --block->locks;
    return A_Err_NONE;
  });
}

A_Err GetMemHandleSize(AEGP_MemHandle handle, AEGP_MemSize* size) {
  return HostCall("AEGP_GetMemHandleSize", [&]() -> A_Err {
    const MemoryBlock* block = Blocks().Find(handle);
    if (!block || !size) return A_Err_PARAMETER;
    *size = block->bytes.size();
    return A_Err_NONE;
  });
}

const AEGP_MemorySuite1 kMemorySuite = {&NewMemHandle, &FreeMemHandle, &LockMemHandle, &UnlockMemHandle,
                                        &GetMemHandleSize};

}  // namespace

AEGP_MemHandle NewUTF16MemHandle(const std::u16string& text) {
  MemoryBlock block;
  // Allocates (n+1)*2 zeroed bytes, so the last two bytes are the terminator; "ab" gives 6 bytes.
  block.bytes.resize((text.size() + 1) * sizeof(char16_t), 0);
  // Only the text is copied; the terminator comes from the zeros left by resize.
  std::memcpy(block.bytes.data(), text.data(), text.size() * sizeof(char16_t));
  return reinterpret_cast<AEGP_MemHandle>(Blocks().New(std::move(block)));
}

void RegisterMemorySuite(Host& host) { host.suites().Add(&kMemorySuite); }

}  // namespace hostsim
