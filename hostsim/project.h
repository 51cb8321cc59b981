// The host's project: items (compositions, solids, footage), layers with switches and markers,
// effect instances with their parameter streams.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "sdk/aegp_suites.h"
#include "sdk/pf_effect.h"

namespace hostsim {

struct Composition;
struct Layer;

// A parameter stream's value; how the numbers are read depends on the parameter's kind:
// one number for sliders, popups, checkboxes and layer ids; x, y in pixels for points;
// alpha, red, green, blue in 0 .. 1 for colours.
struct StreamValue {
  std::array<double, 4> v{};
  double one() const { return v[0]; }
  static StreamValue One(double x) { return StreamValue{{x, 0, 0, 0}}; }
};

// How a keyframe's value moves into or out of the keyframe.
enum class KeyInterpolation { LINEAR, HOLD, BEZIER };

// A bezier side of a keyframe: speed in value units per second, influence as a fraction (0 .. 1]
// of the time to the neighbouring keyframe.
struct TemporalEase {
  double speed = 0.0;
  double influence = 1.0 / 3.0;
};

// One keyframe of a stream; times are in seconds of the composition.
struct Keyframe {
  double time = 0.0;
  StreamValue value;
  KeyInterpolation inInterpolation = KeyInterpolation::LINEAR;
  KeyInterpolation outInterpolation = KeyInterpolation::LINEAR;
  TemporalEase inEase, outEase;
};

// One parameter of an effect instance as the host keeps it.
struct Stream {
  PF_ParamDef def{};      // as declared at parameter set-up; strings point into the copies below
  std::string itemsText;  // popup items, checkbox label or button text
  StreamValue value;      // the value without keyframes
  AEGP_DynStreamFlags dynamicFlags = 0;
  std::string expression;  // source text of the stream's expression, empty for none
  bool expressionEnabled = false;
  std::vector<Keyframe> keyframes;  // in time order; when present they decide the value

  // Adds a keyframe, keeping time order; one at the same time is replaced.
  Keyframe& AddKeyframe(double seconds, StreamValue v, KeyInterpolation interpolation = KeyInterpolation::LINEAR);
  // The value at a time in seconds, interpolated between keyframes.
  StreamValue ValueAt(double seconds) const;
};

// A marker on a layer; its comment is UTF-16 as the host keeps it.
struct Marker {
  double time = 0.0;  // seconds
  double duration = 0.0;
  std::u16string comment;
  std::u16string chapter, url, frameTarget, cuePointName;
  bool navigation = false;
  bool protectRegion = false;
};

struct EffectInstance {
  std::string matchName;
  Layer* layer = nullptr;
  std::vector<Stream> streams;  // indexed by parameter index; 0 is the input layer
  bool selected = false;        // selected in the timeline (scripts read selectedProperties)
};

// A keyframed value of a layer (camera zoom); scripts change it by value or by key.
struct LayerProperty {
  std::vector<double> value;
  std::vector<std::pair<double, std::vector<double>>> keys;  // time in seconds, value
};

enum class ItemKind { COMPOSITION, SOLID, FOOTAGE };
enum class LayerKind { AV, TEXT, SOLID, NUL, CAMERA };

struct Item {
  virtual ~Item() = default;
  ItemKind kind = ItemKind::SOLID;
  A_long id = 0;
  std::string name;
  A_long width = 0, height = 0;
};

// Where a layer sits in its composition: comp point = position + scale / 100 * (layer point - anchor).
struct LayerTransform {
  double anchorX = 0, anchorY = 0;
  double positionX = 0, positionY = 0;
  double scaleX = 100, scaleY = 100;  // percent
  double opacity = 100;               // percent
};

// A text layer's document: one line drawn with its baseline at the layer origin.
struct TextDocument {
  std::string text;  // UTF-8
  std::string font = "ArialMT";
  double fontSize = 100;
  std::array<double, 3> fillColor{1, 1, 1};  // red, green, blue in 0 .. 1
  bool centered = true;                      // centre justification; else left
};

struct Layer {
  A_long id = 0;  // unique within its composition
  std::string name;
  LayerKind kind = LayerKind::AV;
  Composition* parentComp = nullptr;
  Item* source = nullptr;  // the item an AV layer shows
  AEGP_LayerFlags flags = AEGP_LayerFlag_VIDEO_ACTIVE;
  std::vector<std::unique_ptr<EffectInstance>> effects;
  LayerTransform transform;
  TextDocument textDocument;  // text layers only
  bool selected = false;
  Layer* parent = nullptr;  // same composition; transform is then relative to the parent's layer space
  LayerProperty zoom;       // camera layers

  int Index() const;  // 1-based place in its composition, top first
  std::vector<Marker> markers;  // in time order
  std::optional<A_FloatRect> maskBounds;  // the bounds of the layer's masks, when it has any

  // Adds a marker, keeping time order (after any marker at the same time).
  Marker& AddMarker(double seconds, const std::u16string& comment);
};

// A solid: one colour over its size.
struct Solid : Item {
  Solid() { kind = ItemKind::SOLID; }
  std::array<double, 3> color{1, 1, 1};  // red, green, blue in 0 .. 1
};

// Footage read from a PNG file.
struct Footage : Item {
  Footage() { kind = ItemKind::FOOTAGE; }
  std::string path;
  // The decoded image (a cairo image surface), read once at import as a host keeps its footage.
  std::shared_ptr<void> image;
};

struct Composition : Item {
  Composition() { kind = ItemKind::COMPOSITION; }
  double frameRate = 30.0;
  double duration = 10.0;  // seconds
  AEGP_CompFlags flags = 0;
  std::vector<std::unique_ptr<Layer>> layers;  // top layer first

  Layer& AddLayer(const std::string& name, LayerKind kind, Item* source = nullptr);
  Layer* FindLayer(A_long id) const;
  double time = 0.0;  // the current time, seconds
  // Removes the layer; its children keep their place in the composition.
  void RemoveLayer(A_long id);
  void MoveToEnd(A_long id);
  // Sets or clears (null) a layer's parent, keeping the layer where it is in the composition.
  void SetParent(Layer& layer, Layer* parent);
  // The time scale of the host's time values in this composition (hundredths of a frame).
  A_u_long TimeScale() const;
};

struct Project {
  std::vector<std::unique_ptr<Item>> items;

  Composition& AddComposition(const std::string& name, A_long width, A_long height, double frameRate,
                              double duration);
  Item* FindItem(A_long id) const;
  Solid& AddSolid(const std::string& name, A_long width, A_long height, std::array<double, 3> color);
  // Decodes the PNG (a regular file only); throws std::runtime_error (FileError) when it cannot be
  // read or is corrupt.
  Footage& AddFootage(const std::string& name, const std::string& path);
  void RemoveItem(A_long id);
  Composition* activeItem = nullptr;  // the composition open in the viewer

 private:
  A_long nextItemId_ = 1;
};

}  // namespace hostsim
