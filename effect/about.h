#pragma once

#include <string>

#include "sdk/pf_effect.h"

// The About message: name line, description, the maker's notice.
std::string AboutText();

// Writes the About message into return_msg (PF_Cmd_ABOUT).
PF_Err HandleAbout(PF_InData* in_data, PF_OutData* out_data);
