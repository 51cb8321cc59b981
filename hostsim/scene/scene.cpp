#include "hostsim/scene/scene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>

#include "hostsim/file_io.h"
#include "hostsim/png_file.h"
#include "hostsim/scene/frame_range.h"
#include "hostsim/scene/shown_text.h"
#include "hostsim/utf8_path.h"

namespace hostsim {
namespace {

using nlohmann::json;

constexpr const char kSeparator[] = "(-";  // a popup item that is a separator row

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw SceneError(where + ": " + what); }

std::string TypeName(const json& j) { return j.type_name(); }

double Number(const json& j, const std::string& where) {
  if (!j.is_number()) Fail(where, "expected a number, found " + TypeName(j));
  return j.get<double>();
}

// A control's name as the panel shows it: its own name, else its checkbox label.
std::string ControlName(const Stream& s) { return s.def.name[0] ? std::string(s.def.name) : s.itemsText; }

bool IsValueControl(PF_ParamType t) {
  switch (t) {
    case PF_Param_SLIDER:
    case PF_Param_FLOAT_SLIDER:
    case PF_Param_ANGLE:
    case PF_Param_CHECKBOX:
    case PF_Param_COLOR:
    case PF_Param_POINT:
    case PF_Param_POPUP:
      return true;
    default:
      return false;
  }
}

struct Control {
  std::string path;  // groups and name joined by '/'
  int index;
};

std::vector<Control> Controls(const EffectInstance& instance) {
  std::vector<Control> out;
  std::vector<std::string> groups;
  for (size_t i = 1; i < instance.streams.size(); ++i) {
    const Stream& s = instance.streams[i];
    if (s.def.param_type == PF_Param_GROUP_START) {
      groups.push_back(s.def.name);
      continue;
    }
    if (s.def.param_type == PF_Param_GROUP_END) {
      if (!groups.empty()) groups.pop_back();
      continue;
    }
    std::string path;
    for (const std::string& g : groups)
      if (!g.empty()) path += g + "/";
    out.push_back({path + ControlName(s), static_cast<int>(i)});
  }
  return out;
}

// The controls a scene name may mean: those whose path ends with the name at a '/' boundary.
std::vector<Control> MatchingControls(const EffectInstance& instance, const std::string& name) {
  std::vector<Control> found;
  for (Control& c : Controls(instance)) {
    const std::string& p = c.path;
    if (p == name || (p.size() > name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0 &&
                      p[p.size() - name.size() - 1] == '/'))
      found.push_back(std::move(c));
  }
  return found;
}

// The control a scene name means.
int FindControl(const EffectInstance& instance, const std::string& name, const std::string& where,
                PF_ParamType kind = PF_Param_RESERVED) {
  const std::vector<Control> found = MatchingControls(instance, name);
  if (found.empty()) Fail(where, "no control of that name");
  if (found.size() > 1) {
    std::string choices;
    for (const Control& c : found) choices += (choices.empty() ? "" : " or ") + QuotedText(c.path);
    Fail(where, "more than one control has that name; write " + choices);
  }
  const Stream& s = instance.streams[static_cast<size_t>(found[0].index)];
  if (kind == PF_Param_RESERVED ? !IsValueControl(s.def.param_type) : s.def.param_type != kind)
    Fail(where, "not a control with a value");
  return found[0].index;
}

std::vector<std::string> PopupItems(const Stream& s) {
  std::vector<std::string> items;
  std::stringstream in(s.itemsText);
  for (std::string item; std::getline(in, item, '|');) items.push_back(item);
  return items;
}

// A number with every digit it holds: whole numbers in plain digits, others in the shortest form
// that reads back as the same double, so a warning shows what the user wrote.
std::string ExactNumber(double v) {
  char buf[64];
  if (v == std::floor(v) && std::fabs(v) < 1e17) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// One value of a control in the stream's units; out-of-range numbers are clamped with a warning.
StreamValue ParseValue(const Stream& s, const json& j, const std::string& where, std::vector<std::string>& warnings) {
  auto clamp = [&](double v, double lo, double hi) {
    if (v < lo || v > hi) {
      const double c = std::clamp(v, lo, hi);
      warnings.push_back(where + ": " + ExactNumber(v) + " is outside " + ExactNumber(lo) + " .. " + ExactNumber(hi) +
                         "; using " + ExactNumber(c));
      return c;
    }
    return v;
  };
  const PF_ParamDef& d = s.def;
  switch (d.param_type) {
    case PF_Param_FLOAT_SLIDER:
      return StreamValue::One(clamp(Number(j, where), d.u.fs_d.valid_min, d.u.fs_d.valid_max));
    case PF_Param_SLIDER:
      return StreamValue::One(clamp(std::round(Number(j, where)), d.u.sd.valid_min, d.u.sd.valid_max));
    case PF_Param_ANGLE:
      return StreamValue::One(Number(j, where));
    case PF_Param_CHECKBOX:
      if (!j.is_boolean()) Fail(where, "expected true or false, found " + TypeName(j));
      return StreamValue::One(j.get<bool>() ? 1 : 0);
    case PF_Param_POPUP: {
      const std::vector<std::string> items = PopupItems(s);
      if (j.is_string()) {
        for (size_t k = 0; k < items.size(); ++k)
          if (items[k] == j.get<std::string>() && items[k] != kSeparator) return StreamValue::One(static_cast<double>(k + 1));
        std::string names;
        for (const std::string& item : items)
          if (item != kSeparator) names += (names.empty() ? "" : ", ") + QuotedText(item);
        Fail(where, QuotedText(j.get<std::string>()) + " is not one of " + names);
      }
      // A number names an item as the panel counts them, separator rows included; it is never
      // rounded or clamped onto another item, which might be a separator.
      const double n = Number(j, where);
      const bool whole = n == std::floor(n);
      if (whole && n >= 1 && n <= static_cast<double>(items.size()) && items[static_cast<size_t>(n) - 1] != kSeparator)
        return StreamValue::One(n);
      const std::string why = !whole                                  ? " is not a whole number"
                              : n >= 1 && n <= static_cast<double>(items.size()) ? " is a separator row"
                                                                      : " is not the number of an item";
      std::string numbered;
      for (size_t k = 0; k < items.size(); ++k)
        if (items[k] != kSeparator)
          numbered += (numbered.empty() ? "" : ", ") + std::to_string(k + 1) + " " + QuotedText(items[k]);
      Fail(where, ExactNumber(n) + why + "; the items are " + numbered);
    }
    case PF_Param_COLOR: {
      if (!j.is_array() || j.size() != 3) Fail(where, "expected [red, green, blue] in 0 .. 1");
      StreamValue v{{1, 0, 0, 0}};
      for (size_t k = 0; k < 3; ++k) v.v[k + 1] = clamp(Number(j[k], where + "[" + std::to_string(k) + "]"), 0, 1);
      return v;
    }
    case PF_Param_POINT: {
      if (!j.is_array() || j.size() != 2) Fail(where, "expected [x, y] in pixels");
      return StreamValue{{Number(j[0], where + "[0]"), Number(j[1], where + "[1]"), 0, 0}};
    }
    default:
      Fail(where, "not a control with a value");
  }
}

KeyInterpolation Interpolation(const json& k, const std::string& where) {
  if (!k.contains("interpolation")) return KeyInterpolation::LINEAR;
  const json& j = k["interpolation"];
  if (j == "linear") return KeyInterpolation::LINEAR;
  if (j == "hold") return KeyInterpolation::HOLD;
  if (j == "bezier") return KeyInterpolation::BEZIER;
  Fail(where + ".interpolation", "expected \"linear\", \"hold\" or \"bezier\"");
}

// `join` puts a field's name after its place: "." inside an object, ": " after the file name.
void CheckKeys(const json& j, const std::string& where, std::initializer_list<const char*> allowed,
               const char* join = ".") {
  if (!j.is_object()) Fail(where, "expected an object, found " + TypeName(j));
  for (const auto& [key, value] : j.items())
    if (std::find_if(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }) == allowed.end())
      Fail(where + join + QuotedText(key), "unknown field");
}

std::u16string Utf16(const std::string& s, const std::string& where) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) Fail(where, "not UTF-8 text");
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// The texture's path as messages give it: the scene's folder whole (it came with the scene's path,
// from the user), the scene's own text after it cut as scene text is.
std::string ShownTexturePath(const std::string& file, const std::string& texture) {
  const bool joined = file.size() >= texture.size() && file.compare(file.size() - texture.size(), texture.size(), texture) == 0;
  std::string out = "\"";
  out += ShownText(joined ? file.substr(0, file.size() - texture.size()) : "", kShownWhole);
  out += ShownText(joined ? texture : file);
  out += '"';
  return out;
}

// nlohmann's messages start with "[json.exception.kind.id] ", which tells the user nothing.
std::string WithoutExceptionId(const std::string& what) {
  const size_t end = what.find("] ");
  return what.rfind("[json.exception.", 0) == 0 && end != std::string::npos ? what.substr(end + 2) : what;
}

// The scene's values, built as the text is parsed, with what the parser alone would let through
// checked on the way: a key given twice in one object (the parser would keep the last silently),
// and nesting or a count of values past the limits. One pass, and each string moved into its
// value rather than copied: a scene near the size cap is read in a fraction of a second. The
// parser's own callbacks are not used for the checks: after each object inside an array they scan
// the whole array, which is quadratic in its length.
class SceneTextReader : public nlohmann::json_sax<json> {
 public:
  SceneTextReader(const std::string& name, json* root) : name_(name), root_(root) {}

  bool null() override { return Value(json(nullptr)); }
  bool boolean(bool b) override { return Value(json(b)); }
  bool number_integer(number_integer_t n) override { return Value(json(n)); }
  bool number_unsigned(number_unsigned_t n) override { return Value(json(n)); }
  bool number_float(number_float_t n, const string_t&) override { return Value(json(n)); }
  bool string(string_t& s) override { return Value(json(std::move(s))); }
  bool binary(binary_t& b) override { return Value(json::binary(b)); }
  bool start_object(std::size_t) override { return Start(false); }
  bool start_array(std::size_t) override { return Start(true); }
  bool end_object() override { return End(); }
  bool end_array() override { return End(); }
  bool key(string_t& key) override {
    Open& o = open_.back();
    if (!o.keys.insert(key).second) {
      o.key = key;
      const std::string place = Place(open_.size() - 1);
      throw SceneError(name_ + ": " + (place.empty() ? "" : place + ": ") + "the key " + QuotedText(key) +
                       " is given twice");
    }
    o.key = key;
    o.slot = &(*o.value)[std::move(key)];
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // A number past the double range (1e400) is well-formed JSON this reader cannot hold.
    const bool range = dynamic_cast<const json::out_of_range*>(&e) != nullptr;
    throw SceneError(name_ + (range ? ": " : ": malformed JSON: ") + ShownText(WithoutExceptionId(e.what()), 200));
  }

 private:
  // One entry per open object or array: its value, the keys seen, or the index of the next element.
  struct Open {
    bool array = false;
    json* value = nullptr;
    std::set<std::string> keys;
    std::string key;
    json* slot = nullptr;  // the value of the key just read
    size_t index = 0;
  };

  // Where the outermost `levels` open levels lead; for a key, all but the object it is read in.
  std::string Place(size_t levels) const {
    std::string place;
    for (size_t i = 0; i < levels; ++i) {
      if (open_[i].array) {
        place += '[';
        place += std::to_string(open_[i].index);
        place += ']';
        continue;
      }
      if (!place.empty()) place += '.';
      place += ShownText(open_[i].key);
    }
    return place;
  }
  [[noreturn]] void Refuse(const std::string& what) const {
    const std::string place = ShownText(Place(open_.size()), 200);
    throw SceneError(name_ + ": " + (place.empty() ? "" : place + ": ") + what);
  }
  // Every value costs a few dozen bytes once parsed, whatever the few bytes of its text.
  void Count() {
    if (++values_ > kMaxSceneValues)
      Refuse("more than " + std::to_string(kMaxSceneValues) + " values; a scene holds a few thousand");
  }
  // Puts the value where the text has it: the root, the next element, or the key just read. An
  // array's elements are only added while it is the innermost open level, so a pointer into it
  // stays good while an element of it is open.
  json* Put(json&& value) {
    if (open_.empty()) {
      *root_ = std::move(value);
      return root_;
    }
    Open& o = open_.back();
    if (o.array) {
      o.value->push_back(std::move(value));
      ++o.index;
      return &o.value->back();
    }
    *o.slot = std::move(value);
    return o.slot;
  }
  bool Value(json&& value) {
    Count();
    Put(std::move(value));
    return true;
  }
  bool Start(bool array) {
    if (open_.size() == kMaxSceneNesting) Refuse("nested more than " + std::to_string(kMaxSceneNesting) + " levels deep");
    Count();
    // The place of an array's element counts it from its start, as for values.
    const bool inArray = !open_.empty() && open_.back().array;
    json* value = Put(array ? json::array() : json::object());
    if (inArray) --open_.back().index;
    open_.push_back({array, value, {}, {}, nullptr, 0});
    return true;
  }
  bool End() {
    open_.pop_back();
    if (!open_.empty() && open_.back().array) ++open_.back().index;
    return true;
  }

  const std::string& name_;
  json* root_;
  std::vector<Open> open_;
  size_t values_ = 0;
};

json ParseJson(const std::string& text, const std::string& name) {
  // The parser takes a NUL byte for the end of the text and would pass over whatever follows it.
  if (const size_t nul = text.find('\0'); nul != std::string::npos)
    throw SceneError(name + ": malformed JSON: a NUL byte at byte " + std::to_string(nul + 1));
  json root;
  SceneTextReader reader(name, &root);
  json::sax_parse(text, &reader);
  return root;
}

}  // namespace

const Stream* FindControlStream(const EffectInstance& instance, const std::string& name) {
  const std::vector<Control> found = MatchingControls(instance, name);
  return found.size() == 1 ? &instance.streams[static_cast<size_t>(found[0].index)] : nullptr;
}

long MaxTextureSize(const EffectInstance& instance) {
  const Stream* popup = FindControlStream(instance, "Max Texture Size");
  return popup ? std::strtol(popup->itemsText.c_str(), nullptr, 10) : 0;
}

SceneFile ReadSceneFile(const std::string& path) {
  std::string text;
  try {
    text = ReadRegularFile(path, kMaxSceneFileBytes);
  } catch (const FileError& e) {
    throw SceneError(e.what());
  }
  return ParseSceneText(text, path, Utf8Of(PathFromUtf8(path).parent_path()));
}

SceneFile ParseSceneText(const std::string& text, const std::string& path, const std::string& folder) {
  SceneFile file;
  file.name = path;
  file.folder = folder;
  const std::string name = QuotedPath(path);  // as messages show it
  auto root = std::make_shared<json>(ParseJson(text, name));
  file.root = root;
  CheckKeys(*root, name, {"composition", "texture", "frames", "parameters", "keyframes", "textKeys"}, ": ");

  const std::string compWhere = name + ": composition";
  double& width = file.width;
  double& height = file.height;
  double& rate = file.rate;
  double& duration = file.duration;
  if (root->contains("composition")) {
    const json& c = (*root)["composition"];
    CheckKeys(c, compWhere, {"width", "height", "frameRate", "duration", "motionBlur"});
    if (c.contains("width")) width = Number(c["width"], compWhere + ".width");
    if (c.contains("height")) height = Number(c["height"], compWhere + ".height");
    if (c.contains("frameRate")) rate = Number(c["frameRate"], compWhere + ".frameRate");
    if (c.contains("duration")) duration = Number(c["duration"], compWhere + ".duration");
    if (c.contains("motionBlur")) {
      if (!c["motionBlur"].is_boolean()) Fail(compWhere + ".motionBlur", "expected true or false");
      file.motionBlur = c["motionBlur"].get<bool>();
    }
  }
  if (width < 4 || width > 30000 || width != std::floor(width)) Fail(compWhere + ".width", "expected a whole number 4 .. 30000");
  if (height < 4 || height > 30000 || height != std::floor(height))
    Fail(compWhere + ".height", "expected a whole number 4 .. 30000");
  if (rate < 1 || rate > 120) Fail(compWhere + ".frameRate", "expected 1 .. 120 frames per second");
  if (duration <= 0 || duration > 3600)
    Fail(compWhere + ".duration", "expected more than 0 and at most 3600 seconds, found " + ExactNumber(duration));

  file.lastFrame = std::max(0, static_cast<int>(std::ceil(duration * rate)) - 1);
  file.compositionLastFrame = file.lastFrame;
  if (root->contains("frames")) {
    const json& frames = (*root)["frames"];
    if (!frames.is_string()) Fail(name + ": frames", "expected a frame range such as \"0-89\"");
    std::string why;
    const std::optional<FrameRange> range = ParseFrameRange(frames.get<std::string>(), file.lastFrame, &why);
    if (!range) Fail(name + ": frames", why);
    file.firstFrame = range->first;
    file.lastFrame = range->last;
  }
  return file;
}

Scene LoadScene(Host& host, const std::string& path) { return BuildScene(host, ReadSceneFile(path)); }

Scene LoadSceneText(Host& host, const std::string& text, const std::string& name, const std::string& folder) {
  return BuildScene(host, ParseSceneText(text, name, folder));
}

Scene BuildScene(Host& host, const SceneFile& file) {
  const json& root = *file.root;
  const std::string name = QuotedPath(file.name);
  const std::string& folder = file.folder;
  const double width = file.width, height = file.height, rate = file.rate, duration = file.duration;
  const bool motionBlur = file.motionBlur;

  Scene scene;
  Composition& comp = host.project().AddComposition("Counter Comp", static_cast<A_long>(width),
                                                    static_cast<A_long>(height), rate, duration);
  if (motionBlur) comp.flags |= AEGP_CompFlag_ENABLE_MOTION_BLUR;
  Layer& layer = comp.AddLayer("Counter", LayerKind::SOLID);
  if (motionBlur) layer.flags |= AEGP_LayerFlag_MOTION_BLUR;
  EffectInstance& instance = host.ApplyEffect(layer);
  if (host.lastParamsSetupResult()) Fail(name, "the effect's parameter set-up failed");
  scene.comp = &comp;
  scene.layer = &layer;
  scene.instance = &instance;
  scene.firstFrame = file.firstFrame;
  scene.lastFrame = file.lastFrame;
  scene.compositionLastFrame = file.compositionLastFrame;

  // Parameters, then keyframes.
  auto stream = [&](int index) -> Stream& { return instance.streams[static_cast<size_t>(index)]; };
  if (root.contains("parameters")) {
    const json& params = root["parameters"];
    if (!params.is_object()) Fail(name + ": parameters", "expected an object of control names and values");
    for (const auto& [control, value] : params.items()) {
      const std::string where = name + ": parameters." + QuotedText(control);
      const int index = FindControl(instance, control, where);
      stream(index).value = ParseValue(stream(index), value, where, scene.warnings);
    }
  }
  if (root.contains("keyframes")) {
    const json& keys = root["keyframes"];
    if (!keys.is_object()) Fail(name + ": keyframes", "expected an object of control names and keyframe lists");
    for (const auto& [control, list] : keys.items()) {
      const std::string where = name + ": keyframes." + QuotedText(control);
      const int index = FindControl(instance, control, where);
      if (!list.is_array() || list.empty()) Fail(where, "expected a list of keyframes");
      for (size_t k = 0; k < list.size(); ++k) {
        const std::string at = where + "[" + std::to_string(k) + "]";
        CheckKeys(list[k], at, {"frame", "value", "interpolation"});
        if (!list[k].contains("frame") || !list[k].contains("value")) Fail(at, "a keyframe needs frame and value");
        const double frame = Number(list[k]["frame"], at + ".frame");
        const StreamValue v = ParseValue(stream(index), list[k]["value"], at + ".value", scene.warnings);
        stream(index).AddKeyframe(frame / rate, v, Interpolation(list[k], at));
      }
    }
  }

  // Text keys: markers on the effect's layer.
  if (root.contains("textKeys")) {
    const json& keys = root["textKeys"];
    if (!keys.is_array()) Fail(name + ": textKeys", "expected a list of {\"frame\", \"text\"}");
    for (size_t k = 0; k < keys.size(); ++k) {
      const std::string at = name + ": textKeys[" + std::to_string(k) + "]";
      CheckKeys(keys[k], at, {"frame", "text"});
      if (!keys[k].contains("frame") || !keys[k].contains("text")) Fail(at, "a text key needs frame and text");
      if (!keys[k]["text"].is_string()) Fail(at + ".text", "expected a string");
      layer.AddMarker(Number(keys[k]["frame"], at + ".frame") / rate,
                      Utf16(keys[k]["text"].get_ref<const std::string&>(), at + ".text"));
    }
  }

  // The texture: a PNG image, or the grid the effect's Create button builds.
  if (root.contains("texture")) {
    const std::string where = name + ": texture";
    if (!root["texture"].is_string()) Fail(where, "expected \"create\" or the path of a PNG image");
    const std::string texture = root["texture"].get<std::string>();
    // The file system would end the path at the NUL and open another file.
    if (texture.find('\0') != std::string::npos) Fail(where, "the path holds a NUL character (\\u0000)");
    const Stream& mode = stream(FindControl(instance, "Mode", where, PF_Param_POPUP));
    const std::vector<std::string> modes = PopupItems(mode);
    const auto chosen = static_cast<size_t>(mode.value.one()) - 1;  // popups count from 1
    const bool glyphs = chosen < modes.size() && modes[chosen] == "Glyphs";
    if (texture == "create") {
      // As the user would: select the effect in the open composition, click Create, and let the
      // host run the script once the command has returned.
      host.project().activeItem = &comp;
      for (const auto& l : comp.layers) l->selected = l.get() == &layer;
      for (const auto& e : layer.effects) e->selected = e.get() == &instance;
      const size_t alerts = host.alerts().size();
      if (PF_Err err = host.ClickButton(instance, FindControl(instance, "Create Numbrell Texture", where, PF_Param_BUTTON)))
        Fail(where, "the Create button failed with error " + std::to_string(err));
      host.RunIdleTasks();
      if (host.alerts().size() > alerts)
        Fail(where, "the texture script stopped: " + ShownText(host.alerts().back().text, kShownWhole));
      instance.selected = false;
      layer.selected = false;
    } else {
      std::filesystem::path path = PathFromUtf8(texture);
      if (path.is_relative() && !folder.empty()) path = PathFromUtf8(folder) / path;
      const std::string file = Utf8Of(path);
      const std::string shown = ShownTexturePath(file, texture);
      // The header first: a texture the GL cannot take is refused before it costs a decode.
      Item* source = nullptr;
      try {
        const PngSize size = ReadPngHeader(file);
        const std::string pixels = std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
        if (size.width < 1 || size.height < 1)
          Fail(where, shown + ": corrupt PNG image: its header says " + pixels);
        if (const long limit = MaxTextureSize(instance); limit > 0 && std::max(size.width, size.height) > limit)
          Fail(where, shown + ": " + pixels +
                          " is larger than this OpenGL takes as a texture (Max Texture Size " + std::to_string(limit) + ")");
        source = &host.project().AddFootage(Utf8Of(path.filename()), file);
      } catch (const FileError& e) {
        Fail(where, shown + ": " + e.problem());
      }
      Layer& textureLayer = comp.AddLayer(source->name, LayerKind::AV, source);
      textureLayer.flags &= ~AEGP_LayerFlag_VIDEO_ACTIVE;
      stream(FindControl(instance, glyphs ? "Source Texture Glyph" : "Source Texture", where, PF_Param_LAYER)).value =
          StreamValue::One(textureLayer.id);
    }
  }
  return scene;
}

}  // namespace hostsim
