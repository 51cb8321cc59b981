#pragma once

#include "sdk/pf_effect.h"

// Declares version and flags, creates the global data and the global GL context (PF_Cmd_GLOBAL_SETUP).
PF_Err HandleGlobalSetup(PF_InData* in_data, PF_OutData* out_data);

// Releases the global GL context and its programs (PF_Cmd_GLOBAL_SETDOWN).
PF_Err HandleGlobalSetdown(PF_InData* in_data);
