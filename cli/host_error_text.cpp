/*
 * Turns host error codes into "error N (meaning)" text. Meaning maps each known code to words and
 * returns null for any other, and HostErrorText then leaves the parenthesis off.
 */
#include "cli/host_error_text.h"

#include "sdk/a_types.h"

namespace numbrell_cli {
namespace {

const char* Meaning(int err) {
  switch (err) {
    case A_Err_GENERIC:
      return "general failure";
    case A_Err_STRUCT:
      return "bad structure";
    case A_Err_PARAMETER:
      return "bad parameter";
    case PF_Err_OUT_OF_MEMORY:  // and A_Err_ALLOC
      return "out of memory";
    case A_Err_MISSING_SUITE:
      return "a host suite is missing";
    case PF_Err_INTERNAL_STRUCT_DAMAGED:
      return "internal structure damaged";
    case PF_Err_INVALID_INDEX:
      return "invalid index";
    case PF_Err_UNRECOGNIZED_PARAM_TYPE:
      return "unrecognized parameter type";
    case PF_Err_INVALID_CALLBACK:
      return "invalid callback";
    case PF_Err_BAD_CALLBACK_PARAM:
      return "bad callback parameter";
    case kSPSuiteNotFoundError:
      return "suite not found";
    default:
      return nullptr;
  }
}

}  // namespace

std::string HostErrorText(int err) {
  const char* meaning = Meaning(err);
  // An unknown code such as 12345 gives "error 12345"; a known one such as A_Err_PARAMETER adds "
  // (bad parameter)".
  return "error " + std::to_string(err) + (meaning ? std::string(" (") + meaning + ")" : "");
}

}  // namespace numbrell_cli
