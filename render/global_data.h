// The effect's global data, kept by the host in a handle from global set-up to set-down.
// An absent or all-zero record means no GL is available; every reader handles that.
#pragma once

#include <cstdint>

#include "render/program_set.h"
#include "sdk/pf_effect.h"

struct GLContextRecord;

constexpr int kGLTextLength = 100;  // 99 characters and the terminator

struct GlobalData {
  char glVersion[kGLTextLength];
  char glVendor[kGLTextLength];
  char glRenderer[kGLTextLength];
  char glslVersion[kGLTextLength];
  std::int32_t maxSamples;
  std::int32_t maxTextureSize;
  GLContextRecord* contextRecord;  // the global context; null when its creation failed
  ProgramSet programs;
};

// The record behind a global-data handle, read without locking; null when there is none.
inline const GlobalData* PeekGlobalData(PF_Handle handle) {
  return handle ? static_cast<const GlobalData*>(*handle) : nullptr;
}
