#include "render/shader_sources.h"

#include <GL/glew.h>

#include <array>

namespace {

// Images are stored top row first; texCoord (0, 0) is the top-left texel.
constexpr const char kPlainVertex[] = R"(
#version 330
in vec4 vertex;
in vec2 tex;
out vec2 texCoord;
void main() {
  gl_Position = vertex;
  texCoord = tex;
}
)";

// The vertex is a row vector: the passes upload the transpose of their placement matrix.
constexpr const char kPlacedVertex[] = R"(
#version 330
in vec4 vertex;
in vec2 tex;
uniform mat4 bufferResizeMat;
out vec2 texCoord;
void main() {
  gl_Position = vertex * bufferResizeMat;
  texCoord = tex;
}
)";

// The upload keeps the host's alpha-first order: r, g, b, a hold alpha, red, green, blue.
constexpr const char kPrepareFragment[] = R"(
#version 330
in vec2 texCoord;
uniform sampler2D videoTexture;
uniform float bgOpacityF;
uniform vec3 bgColorF;
out vec4 colourOut;
void main() {
  vec4 s = texture(videoTexture, texCoord);
  vec4 c = vec4(s.g, s.b, s.a, s.r);
  c.rgb *= c.a;
  if (bgOpacityF > 0.0) {
    float w = 1.0 - c.a;
    c.a += w * bgOpacityF;
    c.rgb = min(c.rgb + w * bgColorF * bgOpacityF, vec3(1.0));
  }
  colourOut = c;
}
)";

constexpr const char kChannelCopyFragment[] = R"(
#version 330
in vec2 texCoord;
uniform sampler2D videoTexture;
out vec4 colourOut;
void main() {
  vec4 s = texture(videoTexture, texCoord);
  colourOut = vec4(s.a, s.r, s.g, s.b);
}
)";

// Digits in the left half of the texture, symbols in the right; the roll is fract(uvOffsetY).
constexpr const char kNumberColumnFragment[] = R"(
#version 330
in vec2 texCoord;
uniform sampler2D videoTexture;
uniform float uvScaleY;
uniform float uvOffsetY;
uniform float xOffsetStartF;
uniform float widthF;
uniform float debug_left;
out vec4 colourOut;
void main() {
  float u = texCoord.x * 0.5 * widthF + xOffsetStartF;
  float v = texCoord.y * uvScaleY - uvScaleY * 0.5 + 0.05 + fract(uvOffsetY);
  colourOut = texture(videoTexture, vec2(u, v));
}
)";

constexpr const char kTextColumnFragment[] = R"(
#version 330
in vec2 texCoord;
uniform sampler2D videoTexture;
uniform float uvScaleY;
uniform float uvOffsetY;
uniform float numCharsF;
uniform float xOffsetStartF;
uniform float xOffsetEndF;
uniform float uvScaleX;
uniform float debug_left;
out vec4 colourOut;
void main() {
  vec2 size = vec2(textureSize(videoTexture, 0));
  float aspect = size.x / size.y;
  float v = texCoord.y * aspect * uvScaleY + (uvScaleY - 1.0) * (-0.5 / numCharsF) + fract(uvOffsetY);
  colourOut = texture(videoTexture, vec2(texCoord.x, v));
}
)";

// The plain mean of 2n + 1 samples spaced stride apart; no count or a negative one copies.
constexpr const char kBlurFragment[] = R"(
#version 330 core
in vec2 texCoord;
uniform sampler2D videoTexture;
uniform float stride;
uniform int steps;
out vec4 FragColor;
void main() {
  if (steps <= 0) {
    FragColor = texture(videoTexture, texCoord);
    return;
  }
  float weight = 2.0 / float(steps);
  vec4 sum = vec4(0.0);
  float total = 0.0;
  for (int i = -steps; i <= steps; ++i) {
    sum += texture(videoTexture, vec2(texCoord.x, texCoord.y + float(i) * stride)) * weight;
    total += weight;
  }
  FragColor = sum / total;
}
)";

// A tent: 1 on the centre line, 0 from h above and below it; a tent of no height is 0 everywhere.
constexpr const char kPerspectiveMapFragment[] = R"(
#version 330
in vec2 texCoord;
uniform float ycoord;
uniform float heightRelF;
uniform float height;
uniform float xcoord;
uniform float scale;
out vec4 FragColour;
void main() {
  float h = heightRelF * height;
  float centre = ycoord * 0.5;
  float g = 0.0;
  if (h > 0.0) {
    if (texCoord.y > centre)
      g = ((centre + h) - texCoord.y) / h;
    else
      g = (texCoord.y - (centre - h)) / h;
  }
  FragColour = vec4(vec3(max(g, 0.0)), 1.0);
}
)";

// Squeezes the image towards the centre line where the map is low; past that a negative factor
// mirrors it, and a factor of exactly 0 (squeezed to nothing) shows nothing. Then fades it over
// the feather band (a band of no width is a hard edge).
constexpr const char kPerspectiveFragment[] = R"(
#version 330 core
in vec2 texCoord;
uniform sampler2D videoTexture;
uniform sampler2D map;
uniform float perspF;
uniform float ycoord;
uniform float geoToOutputHeightRatioF;
uniform float scale;
uniform int previewFeatherL;
uniform float featherRadF;
uniform float aspectF;
uniform float heightRelF;
uniform float height;
uniform int bicubicL;
out vec4 FragColor;
void main() {
  float centre = ycoord * 0.5;
  vec2 uv = texCoord;
  bool squeezedAway = false;
  if (perspF > 0.0) {
    float m = texture(map, texCoord).r;
    float k = 1.0 + (m - 1.0) * perspF / scale;
    if (k != 0.0)
      uv = vec2(texCoord.x, centre + (texCoord.y - centre) / k);
    else
      squeezedAway = true;
  }
  vec4 c = squeezedAway ? vec4(0.0) : texture(videoTexture, uv);
  if (featherRadF > 0.0 || previewFeatherL > 0) {
    float half_ = geoToOutputHeightRatioF * 0.5;
    float inner = (1.0 - featherRadF) * half_;
    float d = (abs(uv.y - centre) - inner) / scale;
    float f;
    if (featherRadF > 0.0)
      f = 1.0 - min(max(d / (half_ * featherRadF), 0.0), 1.0);
    else
      f = d > 0.0 ? 0.0 : 1.0;
    c *= f;
    if (previewFeatherL > 0) c = vec4(f);
  }
  FragColor = c;
}
)";

constexpr const char kTextAtlasFragment[] = R"(
#version 330 core
in vec2 texCoord;
uniform sampler2D videoTexture;
uniform float offsetY;
uniform float offsetX;
uniform float bgOpacityF;
out vec4 FragColor;
void main() {
  FragColor = texture(videoTexture, vec2(texCoord.x / 10.0 + offsetX, texCoord.y / 10.0 + offsetY));
}
)";

constexpr const char kGlyphAtlasFragment[] = R"(
#version 330 core
in vec2 texCoord;
uniform sampler2D videoTexture;
uniform float offsetY;
uniform float numGlyphsF;
uniform float bgOpacityF;
out vec4 FragColor;
void main() {
  FragColor = texture(videoTexture, vec2(texCoord.x, texCoord.y / numGlyphsF + offsetY));
}
)";

using SourceList = std::array<ShaderSource, 3>;

constexpr SourceList Pair(const char* vertex, const char* fragment) {
  return {{{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}, {0, nullptr}}};
}

constexpr std::array<SourceList, PROGRAM_COUNT> kPrograms = {
    Pair(kPlainVertex, kPrepareFragment),         // PROGRAM_PREPARE
    Pair(kPlainVertex, kChannelCopyFragment),     // PROGRAM_OUTPUT_COPY
    Pair(kPlacedVertex, kChannelCopyFragment),    // PROGRAM_ATLAS_PREVIEW
    Pair(kPlacedVertex, kNumberColumnFragment),   // PROGRAM_NUMBER_COLUMN
    Pair(kPlacedVertex, kTextColumnFragment),     // PROGRAM_TEXT_COLUMN
    Pair(kPlainVertex, kBlurFragment),            // PROGRAM_BLUR
    Pair(kPlainVertex, kPerspectiveMapFragment),  // PROGRAM_PERSPECTIVE_MAP
    Pair(kPlainVertex, kPerspectiveFragment),     // PROGRAM_PERSPECTIVE
    Pair(kPlacedVertex, kTextAtlasFragment),      // PROGRAM_TEXT_ATLAS
    Pair(kPlacedVertex, kGlyphAtlasFragment),     // PROGRAM_GLYPH_ATLAS
};

}  // namespace

const ShaderSource* ProgramSources(ProgramSlot slot) { return kPrograms[slot].data(); }
