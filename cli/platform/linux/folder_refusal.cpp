// Files are made in a folder with write and search permission (cli/platform/folder_refusal.h).
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/platform/folder_refusal.h"

namespace numbrell_cli {

std::string FolderRefusal(const std::string& dir) {
  return ::access(dir.c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
}

}  // namespace numbrell_cli
