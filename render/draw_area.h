// Where a pass has to draw: the texels a later draw samples and the pixels the counter covers.
// A draw limited to such an area leaves every pixel that is read afterwards exactly as a draw over
// the whole target makes it; pixels outside are never read, so what they hold does not matter.
#pragma once

#include <cstdint>
#include <vector>

#include "render/gl_targets.h"
#include "render/matrix.h"

// Pixels [x0, x1) x [y0, y1) of a target; y counts GL rows, row 0 being the image's top row.
struct PixelRect {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

PixelRect WholeTarget(const FrameBuffer& target);
PixelRect GrowRect(const PixelRect& r, std::int32_t by);
PixelRect IntersectRect(const PixelRect& a, const PixelRect& b);
PixelRect UniteRect(const PixelRect& a, const PixelRect& b);

// Test hook: when on, every pass draws, clears and reads its targets whole, as it did before areas
// were tracked, so that frames can be compared with the area-limited ones in the same process.
void SetWholeTargetDrawing(bool on);
bool WholeTargetDrawing();

// Limits clears, blits and draws to a rectangle while it lives.
class ScopedScissor {
 public:
  explicit ScopedScissor(const PixelRect& r);
  ~ScopedScissor();
  ScopedScissor(const ScopedScissor&) = delete;
  ScopedScissor& operator=(const ScopedScissor&) = delete;
};

// A target for the whole world of which only the pixels below and left of area's far corner
// (x < area.x1, y < area.y1) exist, cleared within area. The record keeps the world's size, so that
// draws into it (whose viewport is the record's size) place every pixel exactly as in a target of
// the world's size; pixels past the corner are dropped, as pixels outside any target are.
// Memory for a whole frame is costly to make (the driver zeroes it); the counter usually needs less.
// Only for targets that are read by pixel position (blits, read-back), never sampled by texture
// coordinates, which would span the smaller texture.
FrameBuffer CreateFrameBufferWithin(const PF_EffectWorld& world, const PixelRect& area, bool repeatT,
                                    std::uint32_t samples);

// The range of texture coordinates a column draw samples; v is not wrapped.
struct TextureWindow {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};

// fract() as a shader takes it of a float uniform.
double ShaderFract(float x);

// The window of a column quad that is heightPixels x widthPixels on screen and samples
// u = uScale * s + uOffset, v = vScale * t + vOffset for quad coordinates s, t in 0..1. Pixels at the
// quad's edge (multisampled coverage) evaluate s and t up to a pixel outside 0..1.
TextureWindow QuadTextureWindow(double uScale, double uOffset, double vScale, double vOffset, double widthPixels,
                                double heightPixels);

// The texels of a target of width x height that bilinear reads inside window touch, grown by
// extraRows rows above and below: one rectangle, or two where the rows wrap round (repeatT).
// The whole target when the window is not finite or covers every row.
std::vector<PixelRect> TexelsRead(const TextureWindow& window, std::int32_t width, std::int32_t height,
                                  bool repeatT, double extraRows);

// Pixels that a quad of half size hw x hh placed by m (the vertex is transformed as m x vertex)
// can touch in a width x height target, or the whole target when the placement is not finite.
PixelRect QuadPixels(const Matrix4& m, float hw, float hh, std::int32_t width, std::int32_t height);
