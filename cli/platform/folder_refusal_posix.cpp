// Files are made in a folder with write and search permission (cli/folder_refusal.h).
#if !defined(_WIN32)
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/folder_refusal.h"

namespace numbrell_cli {

std::string FolderRefusal(const std::string& dir) {
  return ::access(dir.c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
}

}  // namespace numbrell_cli
#endif
