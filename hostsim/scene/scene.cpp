#include "hostsim/scene/scene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hostsim/scene/frame_range.h"

namespace hostsim {
namespace {

using nlohmann::json;

constexpr int kModeParam = 15;  // "Mode", as the effect declares it
constexpr int kModeGlyphs = 3;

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

// The control a scene name means: the one whose path ends with the name at a '/' boundary.
int FindControl(const EffectInstance& instance, const std::string& name, const std::string& where,
                PF_ParamType kind = PF_Param_RESERVED) {
  std::vector<const Control*> found;
  const std::vector<Control> controls = Controls(instance);
  for (const Control& c : controls) {
    const std::string& p = c.path;
    if (p == name || (p.size() > name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0 &&
                      p[p.size() - name.size() - 1] == '/'))
      found.push_back(&c);
  }
  if (found.empty()) Fail(where, "no control of that name");
  if (found.size() > 1) {
    std::string choices;
    for (const Control* c : found) choices += (choices.empty() ? "\"" : " or \"") + c->path + "\"";
    Fail(where, "more than one control has that name; write " + choices);
  }
  const Stream& s = instance.streams[static_cast<size_t>(found[0]->index)];
  if (kind == PF_Param_RESERVED ? !IsValueControl(s.def.param_type) : s.def.param_type != kind)
    Fail(where, "not a control with a value");
  return found[0]->index;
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
          if (items[k] == j.get<std::string>() && items[k] != "(-") return StreamValue::One(static_cast<double>(k + 1));
        std::string names;
        for (const std::string& item : items)
          if (item != "(-") names += (names.empty() ? "\"" : ", \"") + item + "\"";
        Fail(where, "\"" + j.get<std::string>() + "\" is not one of " + names);
      }
      return StreamValue::One(clamp(std::round(Number(j, where)), 1, static_cast<double>(items.size())));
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
      Fail(where + join + key, "unknown field");
}

std::u16string Utf16(const std::string& s, const std::string& where) {
  std::u16string out;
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

// nlohmann's messages start with "[json.exception.kind.id] ", which tells the user nothing.
std::string WithoutExceptionId(const std::string& what) {
  const size_t end = what.find("] ");
  return what.rfind("[json.exception.", 0) == 0 && end != std::string::npos ? what.substr(end + 2) : what;
}

// cairo reports a file that is not a PNG as out of memory; the signature tells them apart.
bool IsPngFile(const std::filesystem::path& file) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::ifstream in(file, std::ios::binary);
  if (!in) return true;  // left to the reader, which names the missing file
  char head[8] = {};
  in.read(head, sizeof head);
  return in.gcount() == sizeof head && std::memcmp(head, kSignature, sizeof head) == 0;
}

}  // namespace

std::vector<std::string> ControlPaths(const EffectInstance& instance) {
  std::vector<std::string> out;
  for (const Control& c : Controls(instance))
    if (IsValueControl(instance.streams[static_cast<size_t>(c.index)].def.param_type)) out.push_back(c.path);
  return out;
}

Scene LoadScene(Host& host, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneError(path + ": cannot open the scene file");
  std::stringstream text;
  text << in.rdbuf();
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return LoadSceneText(host, text.str(), path, folder.string());
}

Scene LoadSceneText(Host& host, const std::string& text, const std::string& name, const std::string& folder) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::out_of_range& e) {  // a number past the double range, e.g. 1e400
    throw SceneError(name + ": " + WithoutExceptionId(e.what()));
  } catch (const json::exception& e) {
    throw SceneError(name + ": malformed JSON: " + WithoutExceptionId(e.what()));
  }
  CheckKeys(root, name, {"composition", "texture", "frames", "parameters", "keyframes", "textKeys"}, ": ");

  // The composition.
  const std::string compWhere = name + ": composition";
  double width = 1920, height = 1080, rate = 30, duration = 4;
  bool motionBlur = false;
  if (root.contains("composition")) {
    const json& c = root["composition"];
    CheckKeys(c, compWhere, {"width", "height", "frameRate", "duration", "motionBlur"});
    if (c.contains("width")) width = Number(c["width"], compWhere + ".width");
    if (c.contains("height")) height = Number(c["height"], compWhere + ".height");
    if (c.contains("frameRate")) rate = Number(c["frameRate"], compWhere + ".frameRate");
    if (c.contains("duration")) duration = Number(c["duration"], compWhere + ".duration");
    if (c.contains("motionBlur")) {
      if (!c["motionBlur"].is_boolean()) Fail(compWhere + ".motionBlur", "expected true or false");
      motionBlur = c["motionBlur"].get<bool>();
    }
  }
  if (width < 4 || width > 30000 || width != std::floor(width)) Fail(compWhere + ".width", "expected a whole number 4 .. 30000");
  if (height < 4 || height > 30000 || height != std::floor(height))
    Fail(compWhere + ".height", "expected a whole number 4 .. 30000");
  if (rate < 1 || rate > 120) Fail(compWhere + ".frameRate", "expected 1 .. 120 frames per second");
  if (duration <= 0 || duration > 3600) Fail(compWhere + ".duration", "expected 0 .. 3600 seconds");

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
  scene.lastFrame = std::max(0, static_cast<int>(std::ceil(duration * rate)) - 1);
  scene.compositionLastFrame = scene.lastFrame;

  if (root.contains("frames")) {
    if (!root["frames"].is_string()) Fail(name + ": frames", "expected a frame range such as \"0-89\"");
    std::string why;
    const std::optional<FrameRange> range = ParseFrameRange(root["frames"].get<std::string>(), scene.lastFrame, &why);
    if (!range) Fail(name + ": frames", why);
    scene.firstFrame = range->first;
    scene.lastFrame = range->last;
  }

  // Parameters, then keyframes.
  auto stream = [&](int index) -> Stream& { return instance.streams[static_cast<size_t>(index)]; };
  if (root.contains("parameters")) {
    const json& params = root["parameters"];
    if (!params.is_object()) Fail(name + ": parameters", "expected an object of control names and values");
    for (const auto& [control, value] : params.items()) {
      const std::string where = name + ": parameters.\"" + control + "\"";
      const int index = FindControl(instance, control, where);
      stream(index).value = ParseValue(stream(index), value, where, scene.warnings);
    }
  }
  if (root.contains("keyframes")) {
    const json& keys = root["keyframes"];
    if (!keys.is_object()) Fail(name + ": keyframes", "expected an object of control names and keyframe lists");
    for (const auto& [control, list] : keys.items()) {
      const std::string where = name + ": keyframes.\"" + control + "\"";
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
      layer.AddMarker(Number(keys[k]["frame"], at + ".frame") / rate, Utf16(keys[k]["text"].get<std::string>(), at + ".text"));
    }
  }

  // The texture: a PNG image, or the grid the effect's Create button builds.
  if (root.contains("texture")) {
    const std::string where = name + ": texture";
    if (!root["texture"].is_string()) Fail(where, "expected \"create\" or the path of a PNG image");
    const std::string texture = root["texture"].get<std::string>();
    // The file system would end the path at the NUL and open another file.
    if (texture.find('\0') != std::string::npos) Fail(where, "the path holds a NUL character (\\u0000)");
    const bool glyphs = static_cast<int>(stream(kModeParam).value.one()) == kModeGlyphs;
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
      if (host.alerts().size() > alerts) Fail(where, "the texture script stopped: " + host.alerts().back().text);
      instance.selected = false;
      layer.selected = false;
    } else {
      std::filesystem::path file(texture);
      if (file.is_relative() && !folder.empty()) file = std::filesystem::path(folder) / file;
      if (!IsPngFile(file)) Fail(where, file.string() + ": not a PNG image");
      Item* source = nullptr;
      try {
        source = &host.project().AddFootage(file.filename().string(), file.string());
      } catch (const std::exception& e) {
        Fail(where, e.what());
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
