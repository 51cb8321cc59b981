// Whether the system lets the command make files in a folder that exists, asked before any work so
// that a refusal costs nothing (one implementation per system in cli/platform/).
#pragma once

#include <string>

namespace numbrell_cli {

// The system's reason the folder (a UTF-8 path) cannot take new files; empty where it can, or where
// the system has no such question to ask.
std::string FolderRefusal(const std::string& dir);

}  // namespace numbrell_cli
