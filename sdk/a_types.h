// Basic host types shared by every part of the plug-in interface.
#pragma once

#include <cstdint>

using A_char = char;
using A_u_char = std::uint8_t;
using A_short = std::int16_t;
using A_u_short = std::uint16_t;
using A_long = std::int32_t;
using A_u_long = std::uint32_t;
using A_u_longlong = std::uint64_t;
using A_Boolean = std::uint8_t;
using A_FpLong = double;
using A_FpShort = float;
using A_UTF16Char = std::uint16_t;
using A_Err = A_long;
using PF_Err = A_long;
using SPErr = A_long;
using PF_Fixed = A_long;  // 16.16 fixed point

// A time value: value / scale seconds.
struct A_Time {
  A_long value;
  A_u_long scale;
};

struct A_Ratio {
  A_long num;
  A_u_long den;
};

struct A_FloatPoint {
  A_FpLong x, y;
};

struct A_FloatRect {
  A_FpLong left, top, right, bottom;
};

struct A_LRect {
  A_long left, top, right, bottom;
};

// Error codes.
constexpr A_Err A_Err_NONE = 0;
constexpr A_Err A_Err_GENERIC = 1;
constexpr A_Err A_Err_STRUCT = 2;
constexpr A_Err A_Err_PARAMETER = 3;
constexpr A_Err A_Err_ALLOC = 4;
constexpr A_Err A_Err_MISSING_SUITE = 13;

constexpr PF_Err PF_Err_NONE = 0;
constexpr PF_Err PF_Err_OUT_OF_MEMORY = 4;
constexpr PF_Err PF_Err_INTERNAL_STRUCT_DAMAGED = 512;
constexpr PF_Err PF_Err_INVALID_INDEX = 513;
constexpr PF_Err PF_Err_UNRECOGNIZED_PARAM_TYPE = 514;
constexpr PF_Err PF_Err_INVALID_CALLBACK = 515;
constexpr PF_Err PF_Err_BAD_CALLBACK_PARAM = 516;

constexpr SPErr kSPNoError = 0;
constexpr SPErr kSPSuiteNotFoundError = 0x53214e46;  // 'S!NF'

// A four-character code with the first character in the most significant byte.
constexpr A_u_long FourCharCode(const char (&s)[5]) {
  return (A_u_long(A_u_char(s[0])) << 24) | (A_u_long(A_u_char(s[1])) << 16) |
         (A_u_long(A_u_char(s[2])) << 8) | A_u_long(A_u_char(s[3]));
}
