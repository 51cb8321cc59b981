// Host layer and stream queries shared by the controls, pre-render, render and warnings.
#pragma once

#include "host/suite_handler.h"
#include "sdk/aegp_suites.h"
#include "sdk/pf_effect.h"

// The host layer chosen in layer parameter `index`; leaves `layer` untouched when none is chosen.
A_Err GetLayerFromParam(PF_InData* in_data, AEGP_LayerH& layer, A_long index);

// The first 32 bits of parameter `index`'s stream value (a layer parameter's layer id); always written.
A_Err GetParamLayerId(PF_InData* in_data, A_long index, A_long& id);

// Sets `collapsed` when the layer's collapse switch is on; never clears it. A null layer is no error.
A_Err CheckLayerCollapsed(PF_InData* in_data, AEGP_LayerH layer, bool& collapsed);

// Hides (hide true) or shows the effect's parameter `index`; not an undoable change.
A_Err SetParamHidden(SuiteHandler& suites, A_long index, AEGP_EffectRefH effect, bool hide);
