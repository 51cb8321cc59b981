#pragma once

#include <cstdint>

#include "sdk/pf_effect.h"

// True when the width or the height is over the context's limit, after writing "Numbrell error
// creating texture of size WxH. Limit is L" into the host's return message; the pass then draws
// nothing and reports no error.
bool ExceedsSizeLimit(PF_OutData* out_data, std::int64_t width, std::int64_t height, std::int32_t limit);
