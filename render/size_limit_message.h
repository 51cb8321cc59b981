#pragma once

#include <cstdint>

#include "sdk/pf_effect.h"

// "Numbrell error creating texture of size WxH. Limit is L" into the host's return message.
void WriteSizeLimitMessage(PF_OutData* out_data, std::int64_t width, std::int64_t height, std::int32_t limit);
