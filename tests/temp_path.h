// Names in the system's temporary folder that tests of another process running at the same time
// do not use.
#pragma once

#include <filesystem>
#include <string>

#include "hostsim/platform/file_calls.h"

// numbrell_<this process's number>_<name> in the temporary folder.
inline std::filesystem::path ProcessTempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("numbrell_" + std::to_string(hostsim::file_calls::ProcessId()) + "_" + name);
}
