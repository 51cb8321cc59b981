// The warnings overlay: lines of yellow text over a darkened frame that tell the user what keeps
// the counter from rendering, drawn with cairo and composited in front of the output by the host.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "animation/render_state.h"
#include "sdk/pf_effect.h"

struct WarningSlot {
  bool shown = false;
  std::string message;
};

// One line's cairo image and its drawing context.
struct TextCanvas {
  cairo_surface_t* surface = nullptr;
  cairo_t* context = nullptr;
};

// What the row callbacks read and write: the host world, the cairo pixels of row 0 and the bytes
// from one cairo row to the next.
struct RowCopyContext {
  PF_EffectWorld* targetWorld;
  unsigned char* pixels;
  std::int32_t rowStride;
};

// Decides which warning lines apply to the frame and draws them; returns the first host error.
// Sets state.textureCollapsed.
PF_Err DrawWarnings(PF_InData* in_data, RenderState& state);

// Draws one line: its text at the top of an output-sized image moved down by offset x scale (in
// full-resolution pixels), composited in front of output. The first line (offset 0) also darkens
// the whole frame.
PF_Err DrawWarningLine(RenderState& state, std::string text, PF_EffectWorld* output, double offset, double scale);

// Releases the context, then the surface.
void DestroyTextCanvas(TextCanvas canvas);

// Iteration callbacks: copy cairo row i (premultiplied ARGB32) into row i of the target world as
// straight colour; pixels with alpha 0 are left as they are.
A_Err CopyCairoRowFloat(void* context, A_long thread_index, A_long i, A_long iterations);
A_Err CopyCairoRow8(void* context, A_long thread_index, A_long i, A_long iterations);
