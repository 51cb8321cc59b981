#include "cli/command_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace numbrell_cli {

bool OutputWritten() {
  // The stream hands what it holds to the C library's buffer, which writes it here if not before;
  // errno is then the failed write's own (the text is printed last, with nothing between).
  std::cout.flush();
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written) {
    const int why = errno;
    std::cerr << "numbrell: cannot write the output: " << (why ? std::strerror(why) : "the write failed") << "\n";
  }
  return written;
}

}  // namespace numbrell_cli
