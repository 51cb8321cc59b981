// The host's error codes as the command reports them: the number with what it means.
#pragma once

#include <string>

namespace numbrell_cli {

// "error 4 (out of memory)"; a code the host does not define is the number alone.
std::string HostErrorText(int err);

}  // namespace numbrell_cli
