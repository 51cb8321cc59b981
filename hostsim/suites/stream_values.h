// Between the host's stream values and the AEGP value union, by the parameter's kind.
#pragma once

#include "hostsim/aegp_refs.h"

namespace hostsim {

// The effect stream a live stream reference names, or null (a layer stream, or a bad reference).
Stream* EffectStreamOf(const StreamRef& ref);

AEGP_StreamVal2 ToAegpValue(const Stream& stream, const StreamValue& value);
StreamValue FromAegpValue(const Stream& stream, const AEGP_StreamVal2& value);

}  // namespace hostsim
