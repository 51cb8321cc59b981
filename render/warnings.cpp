/*
 * Draws the warning overlay. DrawWarnings first reads the texture layer that the mode points at
 * and whether that layer is collapsed. FillSlots then turns the render state into eight lines, and
 * each shown line goes through DrawWarningLine. A line is drawn with cairo onto an ARGB32 surface,
 * copied row by row into a host world of the output's size and pixel format by one of the two row
 * callbacks, then composited in front of the output, 40 units lower for each line already drawn.
 * LineResources ties the surface, its context and the temporary world to the line so they are
 * released however it ends.
 */
#include "render/warnings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/error_chain.h"
#include "host/layer_queries.h"
#include "host/param_index.h"
#include "host/suite_handler.h"
#include "render/param_read.h"
#include "sdk/aegp_suites.h"
#include "sdk/pf_suites.h"

namespace {

// Slot 0 is a heading, slots 1 to 6 are the warnings themselves and slot 7 is a footer; FillSlots
// and DrawWarnings rely on this order.
constexpr int kSlotCount = 8;
// Vertical distance between drawn lines before scale and downsampling apply: the nth drawn line
// (from 0) gets offset 40 x n.
constexpr double kLineSpacing = 40;

// Every slot gets its text, but which slots are shown depends on the state. With no texture only
// slot 1 can show, because slots 2 to 6 are judged against a texture. Slots 5 and 6 share one
// condition, so the height figures and the perspective hint always appear together.
std::array<WarningSlot, kSlotCount> FillSlots(const RenderState& state) {
  std::array<WarningSlot, kSlotCount> slots;
  slots[0].message = "Numbrell warning/s:";
  slots[1].message = "No texture has been supplied. Click \"Create\" inside \"Texture Utilities\" tab.";
  slots[2].message = "Texture layer is set to continuous rasterization. Uncheck this for correct behaviour.";
  slots[3].message =
      "No keyframe markers supplied, nothing will be rendered. Press \"Add Text Key\" inside the Animation tab.";
  slots[4].message = "No included characters, set at least one under \"Characters\": \"Included Characters\".";
  slots[6].message = "Portions may be cutoff because perspective is on. Increase layer & composition height to resolve.";
  slots[7].message = "Warnings can be silenced inside the \"Rendering & Quality\" tab.";

  // Both heights in full-resolution pixels.
  const auto needed = static_cast<std::int32_t>(state.requiredTextureHeight / state.downsampleX);
  const auto layer = static_cast<std::int32_t>(state.output->height / state.downsampleX);
  // The message quotes truncated full-resolution heights: requiredTextureHeight 600 and output
  // height 540 at downsampleX 0.5 read as 1200 and 1080.
  slots[5].message =
      "Texture height of " + std::to_string(needed) + " is taller than the layer height of " + std::to_string(layer);

  if (!state.texture) {
    slots[1].shown = true;
  } else {
    slots[2].shown = state.textureCollapsed;
    slots[3].shown = state.noKeys;
    slots[4].shown = state.noCharacters;
    slots[5].shown = slots[6].shown = state.perspective != 0 && state.requiredTextureHeight > state.output->height;
  }
  // The heading and footer show exactly when at least one of slots 1 to 6 does; with no warning
  // nothing is shown and DrawWarnings draws no line.
  slots[0].shown = slots[7].shown = std::any_of(slots.begin() + 1, slots.begin() + 7, [](const WarningSlot& s) { return s.shown; });
  return slots;
}

// Releases a line's canvas and temporary world on every way out, a thrown error included.
struct LineResources {
  TextCanvas canvas;
  const PF_WorldSuite2* worlds = nullptr;
  PF_ProgPtr effectRef = nullptr;
  PF_EffectWorld world{};
  // Set only after PF_NewWorld succeeds, so a failed creation is never disposed; worlds and
  // effectRef must already be filled in by then, since the destructor disposes through them.
  bool worldMade = false;

  // Releases only what Finish has not already released: Finish clears canvas and worldMade, so an
  // early return or a throw frees each resource once.
  ~LineResources() {
    if (canvas.surface || canvas.context) DestroyTextCanvas(canvas);
    if (worldMade) worlds->PF_DisposeWorld(effectRef, &world);
  }
  // Ends the line: the canvas, then the world; returns the disposal's error.
  A_Err Finish() {
    DestroyTextCanvas(canvas);
    // Clearing these before the disposal leaves the destructor nothing to release, even when the
    // disposal itself reports an error.
    canvas = {};
    worldMade = false;
    return worlds->PF_DisposeWorld(effectRef, &world);
  }
};

template <class Pixel>
Pixel* TargetRow(const RowCopyContext& c, A_long i) {
  // Steps by rowbytes rather than width x pixel size, since host rows may be padded; the offset is
  // formed in ptrdiff_t width.
  return reinterpret_cast<Pixel*>(static_cast<unsigned char*>(c.targetWorld->data) +
                                  static_cast<std::ptrdiff_t>(i) * c.targetWorld->rowbytes);
}

const std::uint32_t* CairoRow(const RowCopyContext& c, A_long i) {
  // cairo rows are stride bytes apart, which can exceed width x 4, so the row start is found in
  // bytes before the cast.
  return reinterpret_cast<const std::uint32_t*>(c.pixels + static_cast<std::ptrdiff_t>(i) * c.rowStride);
}

}  // namespace

// Each cairo pixel is a native-endian 32-bit word with alpha in the top byte and colour
// premultiplied by it; dividing by alpha undoes that. For p = 0x80400000, a8 = 128 and r8 = 64,
// giving alpha 0.502 and red 0.5. The brace list fills the float pixel in its alpha, red, green,
// blue order.
A_Err CopyCairoRowFloat(void* context, A_long, A_long i, A_long) {
  const auto& c = *static_cast<const RowCopyContext*>(context);
  const std::uint32_t* source = CairoRow(c, i);
  PF_PixelFloat* target = TargetRow<PF_PixelFloat>(c, i);
  for (A_long x = 0; x < c.targetWorld->width; ++x) {
    const std::uint32_t p = source[x];
    const unsigned a8 = p >> 24, r8 = (p >> 16) & 0xFF, g8 = (p >> 8) & 0xFF, b8 = p & 0xFF;
    // Skipping fully clear pixels avoids a division by zero alpha and keeps whatever the new world
    // already held there.
    if (a8 == 0) continue;
    const float alpha = static_cast<float>(a8 / 255.0);
    target[x] = {alpha, static_cast<float>(r8 / 255.0 / alpha), static_cast<float>(g8 / 255.0 / alpha),
                 static_cast<float>(b8 / 255.0 / alpha)};
  }
  return A_Err_NONE;
}

A_Err CopyCairoRow8(void* context, A_long, A_long i, A_long) {
  const auto& c = *static_cast<const RowCopyContext*>(context);
  const std::uint32_t* source = CairoRow(c, i);
  PF_Pixel8* target = TargetRow<PF_Pixel8>(c, i);
  for (A_long x = 0; x < c.targetWorld->width; ++x) {
    const std::uint32_t p = source[x];
    const unsigned a8 = p >> 24, r8 = (p >> 16) & 0xFF, g8 = (p >> 8) & 0xFF, b8 = p & 0xFF;
    // Alpha is written for every pixel, clear ones included, before the zero check skips the
    // colour division.
    target[x].alpha = static_cast<A_u_char>(a8);
    if (a8 == 0) continue;
    // Integer un-premultiplying: r8 = 64 and a8 = 128 give 64 x 255 / 128 = 127; the min keeps a
    // colour byte above alpha from passing 255.
    target[x].red = static_cast<A_u_char>(std::min(r8 * 255 / a8, 255u));
    target[x].green = static_cast<A_u_char>(std::min(g8 * 255 / a8, 255u));
    target[x].blue = static_cast<A_u_char>(std::min(b8 * 255 / a8, 255u));
  }
  return A_Err_NONE;
}

// Tests each pointer, so a canvas with either half missing can be passed.
void DestroyTextCanvas(TextCanvas canvas) {
  if (canvas.context) cairo_destroy(canvas.context);
  if (canvas.surface) cairo_surface_destroy(canvas.surface);
}

// Four steps, each needing the one before: make a host world the size of output, draw the text
// into a same-sized cairo surface, copy the surface's rows into the world, then have the host
// composite that world over output. A missing world suite ends the call through
// ThrowMissingAEFXSuite.
PF_Err DrawWarningLine(RenderState& state, std::string text, PF_EffectWorld* output, double offset, double scale) {
  PF_InData* in_data = state.inData;
  SuiteHandler suites(in_data);
  const auto* worldSuite = suites.TryGet<PF_WorldSuite2>();
  if (!worldSuite) ThrowMissingAEFXSuite(in_data, state.outData);

  LineResources line;
  line.worlds = worldSuite;
  line.effectRef = in_data->effect_ref;
  ErrorChain err;
  err.Then([&] {
    return worldSuite->PF_NewWorld(in_data->effect_ref, output->width, output->height, 1,
                                   static_cast<PF_PixelFormat>(state.pixelFormat), &line.world);
  });
  // A world that could not be made leaves worldMade false, so nothing is disposed on this return.
  if (!err.ok()) return err.err();
  line.worldMade = true;
  PF_EffectWorld& temp = line.world;

  line.canvas.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, temp.width, temp.height);
  line.canvas.context = cairo_create(line.canvas.surface);
  cairo_t* cr = line.canvas.context;
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // Font size and baseline both scale with downsampleX, so the text keeps its size relative to the
  // frame: at scale 1 and downsampleX 0.5 the font is 17.5 and the baseline 15.
  cairo_set_font_size(cr, scale * 35 * state.downsampleX);
  // Only the line at offset 0, the first drawn, fills its whole image with 75% black; later lines
  // land on that darkened frame.
  if (offset == 0) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
    cairo_rectangle(cr, 0, 0, output->width, output->height);
    cairo_fill(cr);
  }
  cairo_set_source_rgba(cr, 1, 1, 0, 0.75);
  cairo_move_to(cr, 0, static_cast<double>(static_cast<float>(state.downsampleX * 30)));
  cairo_show_text(cr, text.c_str());
  // Flushing completes cairo's drawing before its pixel data is read directly below.
  cairo_surface_flush(line.canvas.surface);

  // A surface cairo could not make has no pixels: the line then stays clear.
  RowCopyContext rows{&temp, cairo_image_surface_get_data(line.canvas.surface),
                      cairo_image_surface_get_stride(line.canvas.surface)};
  if (rows.pixels) {
    // Each call reads and writes only row i, so the host may run rows on several threads at once;
    // the callback follows the output's pixel format.
    A_Err (*copyRow)(void*, A_long, A_long, A_long) = nullptr;
    if (state.pixelFormat == PF_PixelFormat_ARGB128) {
      copyRow = &CopyCairoRowFloat;
    } else if (state.pixelFormat == PF_PixelFormat_ARGB32) {
      copyRow = &CopyCairoRow8;
    } else {
      std::printf("Error: Cairo Copy passed bad PF_PixelFormat\n");
    }
    // When the host cannot share the rows out, they are copied here: the frame would otherwise
    // show the line blank, and the host is not told of this call's error.
    if (copyRow && suites.Get<AEGP_IterateSuite1>().AEGP_IterateGeneric(temp.height, &rows, copyRow) != A_Err_NONE)
      for (A_long i = 0; i < temp.height; ++i) copyRow(&rows, 0, i, temp.height);
  }

  // IN_FRONT at opacity 255 lays the line over output by its own alpha, so its clear pixels leave
  // the frame as it was.
  const PF_CompositeMode mode{PF_Xfer_IN_FRONT, 0, 255, 0, 0};
  // Offset is in full-resolution units, so it is scaled to output pixels and rounded up: offset 80
  // at scale 1 and downsampleX 0.5 lands at row 40.
  const auto destY = static_cast<A_long>(std::ceil(offset * scale * state.downsampleX));
  err.Then([&] {
    return suites.Get<PF_WorldTransformSuite1>().transfer_rect(in_data->effect_ref, in_data->quality,
                                                               static_cast<PF_ModeFlags>(0), in_data->field,
                                                               &output->extent_hint, &temp, &mode, nullptr, 0, destY,
                                                               output);
  });
  // Always runs Finish, so the canvas and world are released on this path whether or not the
  // transfer succeeded.
  err.Always([&] { return line.Finish(); });
  return err.err();
}

// textureCollapsed must be read before FillSlots, since slot 2 is shown from it. The texture layer
// comes from the glyph texture parameter in MODE_GLYPHS and from the source texture parameter
// otherwise. A failure in these reads returns before any line is drawn.
PF_Err DrawWarnings(PF_InData* in_data, RenderState& state) {
  ErrorChain err;
  PF_ParamDef mode;
  err.Then([&] { return ReadParamNow(in_data, PARAM_MODE, mode); });
  AEGP_LayerH layer = nullptr;
  err.Then([&] {
    return GetLayerFromParam(in_data, layer,
                             mode.u.pd.value == MODE_GLYPHS ? PARAM_SOURCE_TEXTURE_GLYPH : PARAM_SOURCE_TEXTURE);
  });
  err.Then([&] { return CheckLayerCollapsed(in_data, layer, state.textureCollapsed); });
  if (!err.ok()) return err.err();

  const std::array<WarningSlot, kSlotCount> slots = FillSlots(state);
  int drawn = 0;
  for (const WarningSlot& slot : slots) {
    if (!slot.shown) continue;
    // drawn counts the lines already drawn, so shown slots stack 40 units apart in slot order
    // whatever is hidden between them, and only the first gets offset 0.
    err.Then([&] { return DrawWarningLine(state, slot.message, state.output, kLineSpacing * drawn, state.warningScale); });
    ++drawn;
  }
  return err.err();
}
