// The behaviour flags global set-up declares; the property list carries the same values.
#pragma once

#include "sdk/pf_effect.h"

constexpr A_long kEffectOutFlags =
    PF_OutFlag_NON_PARAM_VARY | PF_OutFlag_CUSTOM_UI | PF_OutFlag_SEND_UPDATE_PARAMS_UI;

constexpr A_long kEffectOutFlags2 =
    PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG | PF_OutFlag2_SUPPORTS_SMART_RENDER |
    PF_OutFlag2_FLOAT_COLOR_AWARE | PF_OutFlag2_AUTOMATIC_WIDE_TIME_INPUT | PF_OutFlag2_I_MIX_GUID_DEPENDENCIES |
    PF_OutFlag2_SUPPORTS_THREADED_RENDERING;

static_assert(kEffectOutFlags == 0x4008004);
static_assert(kEffectOutFlags2 == 0x8221408);
