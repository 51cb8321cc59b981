// Writing text keys: markers on the effect's layer whose comment is the text to show.
#pragma once

#include "sdk/pf_effect.h"

// Adds a key with the mode's first text at the current time, or the mode's pair of keys (30 frames
// apart) when the layer has none; with onlyIfNone, adds only that pair. One undo step.
PF_Err AddTextKeys(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                   void* extra, bool onlyIfNone);

// Copies the text of the key nearest the current time into a new key at the current time. One undo step.
PF_Err DuplicateNearestTextKey(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                               PF_LayerDef* output, void* extra);
