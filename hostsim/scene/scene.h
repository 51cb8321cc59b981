// Scene files: a composition, the effect's parameters by control name, keyframes, text keys and
// the texture, read from JSON into the stand-in host's project.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostsim/host.h"

namespace hostsim {

// A scene that cannot be loaded; the message names the file and the field.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Scene {
  Composition* comp = nullptr;
  Layer* layer = nullptr;  // the layer carrying the effect
  EffectInstance* instance = nullptr;
  int firstFrame = 0, lastFrame = 0;  // the scene's own frame range
  int compositionLastFrame = 0;       // the last frame the composition has
  std::vector<std::string> warnings;  // values clamped to their controls' ranges
};

// A scene file read and checked as far as it can be without the effect: the JSON (no key twice
// in one object), the composition and the frame range. Commands check their own arguments against
// it before the effect and its GL are set up.
struct SceneFile {
  std::string name, folder;
  std::shared_ptr<const nlohmann::json> root;
  double width = 1920, height = 1080, rate = 30, duration = 4;
  bool motionBlur = false;
  int firstFrame = 0, lastFrame = 0;  // the scene's own frame range
  int compositionLastFrame = 0;
};

// Scene files are text a person writes; anything near this size is a mistake (a log, an image).
constexpr std::size_t kMaxSceneFileBytes = std::size_t{64} << 20;

// A scene is a few levels deep and holds a few thousand values; a file nested deeper or holding
// more than these is refused while it is parsed, so that reading any scene under the size cap
// costs no more than a small multiple of the cap.
constexpr std::size_t kMaxSceneNesting = 100;
constexpr std::size_t kMaxSceneValues = 1000000;

// Reads a scene file (a regular file of at most kMaxSceneFileBytes); throws SceneError.
SceneFile ReadSceneFile(const std::string& path);
SceneFile ParseSceneText(const std::string& text, const std::string& name, const std::string& folder);

// Builds the scene in the host's project; throws SceneError. Relative paths are taken from the
// scene file's folder.
Scene BuildScene(Host& host, const SceneFile& file);
Scene LoadScene(Host& host, const std::string& path);
Scene LoadSceneText(Host& host, const std::string& text, const std::string& name, const std::string& folder);

// The stream of the control a scene would name so (any kind of control); none when no control or
// more than one has the name.
const Stream* FindControlStream(const EffectInstance& instance, const std::string& name);

// The largest texture side, and so frame side, the effect's GL takes, as its "Max Texture Size"
// control shows it; 0 where the effect found no GL at set-up. Everything outside the effect that
// needs the limit reads it here.
long MaxTextureSize(const EffectInstance& instance);

}  // namespace hostsim
