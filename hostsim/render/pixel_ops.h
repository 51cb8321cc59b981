// The host's pixel utilities offered to the effect through in_data->utils and the
// "PF World Transform Suite".
#pragma once

#include "sdk/pf_effect.h"

namespace hostsim {

// Sets fill, premultiply and transfer_rect.
void InstallPixelCallbacks(PF_UtilCallbacks& utils);

// Composites src_rect of src over dst at (dest_x, dest_y). Both worlds hold straight colour;
// PF_Xfer_IN_FRONT puts src in front of dst, PF_Xfer_BEHIND behind it, PF_Xfer_COPY replaces.
PF_Err TransferRect(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags m_flags, PF_Field field,
                    const PF_Rect* src_rect, const PF_EffectWorld* src, const PF_CompositeMode* mode,
                    const PF_MaskWorld* mask, A_long dest_x, A_long dest_y, PF_EffectWorld* dst);

}  // namespace hostsim
