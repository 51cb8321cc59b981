/*
 * Stops a pass whose texture would exceed the context's size limit, telling the user why through
 * the host's message.
 */
#include "render/size_limit_message.h"

#include <cstdio>

bool ExceedsSizeLimit(PF_OutData* out_data, std::int64_t width, std::int64_t height, std::int32_t limit) {
  if (width <= limit && height <= limit) return false;
  // snprintf cuts the text to fit the host's message buffer.
  std::snprintf(out_data->return_msg, sizeof out_data->return_msg,
                "Numbrell error creating texture of size %lldx%lld. Limit is %d", static_cast<long long>(width),
                static_cast<long long>(height), limit);
  return true;
}
