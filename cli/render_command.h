// `numbrell render` and `numbrell texture`.
#pragma once

#include <optional>
#include <string>

namespace numbrell_cli {

// Smart renders run one at a time inside the effect; more host threads than this only overlap
// pre-render and file writing further, while each costs a GL context of its own.
constexpr int kMostUsefulRenderThreads = 4;

struct RenderOptions {
  std::string scene;  // empty: the built-in default
  std::string outDir = "numbrell-out";
  std::optional<std::string> frames;  // "A-B"; none for the scene's own range
  int bpc = 8;
  int threads = 2;
};

// Renders the scene's frames to PNG files and contact.png; returns the exit code.
int RunRender(const RenderOptions& options);

// Writes the character texture (glyphs 0: the text grid; 1 .. 62: the glyph column) as a PNG.
int RunTexture(const std::string& path, int glyphs);

// The default scene: examples/default.json of the source tree, else of the working folder.
std::string DefaultScenePath();

}  // namespace numbrell_cli
