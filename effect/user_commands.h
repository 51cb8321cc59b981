#pragma once

#include <string>

#include "sdk/pf_effect.h"

// Carries out a button or a supervised parameter change (PF_Cmd_USER_CHANGED_PARAM).
PF_Err HandleUserChangedParam(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output, const PF_UserChangedParamExtra* extra);

// Replaces every occurrence of `from` (not empty) in text, left to right, never searching the
// inserted text again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);

// Set on the hidden "Source Text Cache" parameter in Text and Glyphs modes: its value changes
// whenever a text key is added, moved, removed or edited, so the host renders again.
extern const char SourceTextCacheExpression[];

// The web pages of the three web buttons.
extern const char kProductPageAddress[];
extern const char kFreePluginsAddress[];
extern const char kSupportPageAddress[];
