// "PF ANSI Suite": C string formatting on the host's side.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "hostsim/host.h"
#include "hostsim/message_format.h"
#include "hostsim/suites/register.h"
#include "sdk/pf_suites.h"

namespace hostsim {
namespace {

A_long Sprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const A_long n = FormatHostMessage(buffer, format, args);
  va_end(args);
  return n;
}

char* Strcpy(char* dst, const char* src) { return std::strcpy(dst, src); }

const PF_ANSISuite1 kANSISuite = {&Sprintf, &Strcpy};

}  // namespace

void RegisterANSISuite(Host& host) { host.suites().Add(&kANSISuite); }

}  // namespace hostsim
