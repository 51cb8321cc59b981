// printf-style formatting into a host message buffer, as the host's ANSI facilities offer it.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "sdk/pf_effect.h"

namespace hostsim {

// The effect formats only into message buffers of the host's size; the write is bounded to it.
inline A_long FormatHostMessage(char* buffer, const char* format, va_list args) {
  return std::vsnprintf(buffer, PF_MAX_EFFECT_MSG_LEN + 1, format, args);
}

}  // namespace hostsim
