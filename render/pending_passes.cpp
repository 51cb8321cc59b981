// Until the column passes are built, every frame renders as on a thread without GL state: the
// output stays cleared and the warnings are still drawn. Replaced by render/numbers_pass.cpp and
// render/text_pass.cpp.
#include "render/mode_passes.h"

PF_Err RenderNumbersPass(PF_InData*, PF_OutData*, RenderState&) { return PF_Err_INTERNAL_STRUCT_DAMAGED; }
PF_Err RenderTextPass(PF_InData*, PF_OutData*, RenderState&) { return PF_Err_INTERNAL_STRUCT_DAMAGED; }
