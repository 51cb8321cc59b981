// The effect's identity and version, shared by the About text, the property list, global
// set-up and the product page button.
#pragma once

#include <string>

#include "sdk/a_types.h"

constexpr const char kEffectName[] = "Numbrell";
constexpr const char kEffectCategory[] = "Zentrovia Tooling";
constexpr const char kEffectMatchName[] = "ZTNBRWFR";
constexpr const char kEntryPointName[] = "EffectMain";

constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 1;
constexpr int kBugVersion = 0;
constexpr int kStageVersion = 0;  // development
constexpr int kBuildVersion = 1;

// The host's packed version: build bits 0-8, stage 9-10, fix 11-14, sub-version 15-18, version 19-21.
constexpr A_u_long PackVersion(int major, int minor, int bug, int stage, int build) {
  return (A_u_long(major & 7) << 19) | (A_u_long(minor & 15) << 15) | (A_u_long(bug & 15) << 11) |
         (A_u_long(stage & 3) << 9) | A_u_long(build & 511);
}

constexpr A_u_long kEffectVersion =
    PackVersion(kMajorVersion, kMinorVersion, kBugVersion, kStageVersion, kBuildVersion);
static_assert(kEffectVersion == 0x88001);

// "Numbrell v1.1.0"
inline std::string ProductVersionText() {
  return std::string(kEffectName) + " v" + std::to_string(kMajorVersion) + "." + std::to_string(kMinorVersion) +
         "." + std::to_string(kBugVersion);
}
