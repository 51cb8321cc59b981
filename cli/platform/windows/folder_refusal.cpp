// Nothing to ask Windows beforehand (cli/platform/folder_refusal.h): its C runtime refuses an execute-
// permission query outright, and a folder's read-only attribute does not keep files out of it; the
// folder's access list decides, and making the first file's temporary reports its real reason.
#include "cli/platform/folder_refusal.h"

namespace numbrell_cli {

std::string FolderRefusal(const std::string&) { return ""; }

}  // namespace numbrell_cli
