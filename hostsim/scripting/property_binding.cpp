// Properties: a layer's transform values, a camera's zoom, a text layer's source text, its
// effects group, each effect and each effect parameter.
#include <cstring>
#include <string>

#include "hostsim/host.h"
#include "hostsim/scripting/binding.h"

namespace hostsim::scripting {
namespace {

// EFFECTS is a layer's effect group, EFFECT is one effect in it and PARAM is one stream of that
// effect. The other kinds are single layer values.
enum class Kind { ANCHOR, POSITION, SCALE, ZOOM, SOURCE_TEXT, EFFECTS, EFFECT, PARAM };

// A decoded property wrapper, rebuilt from the hidden keys on every call.
struct Ref {
  Layer* layer;
  Kind kind;
  int effect;  // 1-based, EFFECT and PARAM
  int param;   // the effect's stream index, PARAM
};

// Property wrappers carry the same hidden comp and layer ids as layer wrappers, so LayerAt
// resolves them too. They also carry kind, effect and param.
void PushProperty(duk_context* ctx, Layer& layer, Kind kind, int effect = 0, int param = 0) {
  PushWithProto(ctx, kPropertyProto);
  duk_push_int(ctx, layer.parentComp->id);
  duk_put_prop_string(ctx, -2, NBR_KEY("comp"));
  duk_push_int(ctx, layer.id);
  duk_put_prop_string(ctx, -2, NBR_KEY("layer"));
  duk_push_int(ctx, static_cast<int>(kind));
  duk_put_prop_string(ctx, -2, NBR_KEY("kind"));
  duk_push_int(ctx, effect);
  duk_put_prop_string(ctx, -2, NBR_KEY("effect"));
  duk_push_int(ctx, param);
  duk_put_prop_string(ctx, -2, NBR_KEY("param"));
}

// A missing key reads as 0.
int HiddenInt(duk_context* ctx, duk_idx_t obj, const char* key) {
  duk_get_prop_string(ctx, obj, key);
  const int v = duk_get_int(ctx, -1);
  duk_pop(ctx);
  return v;
}

Ref ThisRef(duk_context* ctx) {
  duk_push_this(ctx);
  Ref r{&LayerAt(ctx, -1), static_cast<Kind>(HiddenInt(ctx, -1, NBR_KEY("kind"))),
        HiddenInt(ctx, -1, NBR_KEY("effect")), HiddenInt(ctx, -1, NBR_KEY("param"))};
  duk_pop(ctx);
  // The wrapper outlives the call that made it, so the stored 1-based effect number is rechecked
  // against the layer's current effect count on each call.
  if ((r.kind == Kind::EFFECT || r.kind == Kind::PARAM) &&
      (r.effect < 1 || r.effect > static_cast<int>(r.layer->effects.size())))
    Fail(ctx, "Object is invalid");
  return r;
}

// Effect numbers are 1-based. param is used as a stream index directly, and index 0 is the unnamed
// layer stream.
EffectInstance& EffectOf(const Ref& r) { return *r.layer->effects[static_cast<size_t>(r.effect - 1)]; }
Stream& StreamOf(const Ref& r) { return EffectOf(r).streams[static_cast<size_t>(r.param)]; }

// The x and y of a transform property; this host keeps layers flat, so z is not stored.
struct TransformPair {
  double* x;
  double* y;
  double z;  // what a 3D layer reads for z
};

// Only anchor, position and scale map onto the stored transform. z is a constant: 0 for anchor and
// position, and 100 for scale.
bool TransformOf(const Ref& r, TransformPair* pair) {
  LayerTransform& t = r.layer->transform;
  switch (r.kind) {
    case Kind::ANCHOR: *pair = {&t.anchorX, &t.anchorY, 0}; return true;
    case Kind::POSITION: *pair = {&t.positionX, &t.positionY, 0}; return true;
    case Kind::SCALE: *pair = {&t.scaleX, &t.scaleY, 100}; return true;
    default: return false;
  }
}

// The built-in grid effect, with the parameters scripts address by index.
std::unique_ptr<EffectInstance> MakeGrid(Layer& layer) {
  auto grid = std::make_unique<EffectInstance>();
  grid->matchName = "ADBE Grid";
  grid->layer = &layer;
  const Item* size = layer.source ? layer.source : layer.parentComp;
  auto add = [&](const char* name, PF_ParamType type, StreamValue value) {
    Stream s;
    s.def.param_type = type;
    std::strncpy(s.def.name, name, sizeof s.def.name - 1);
    s.value = value;
    grid->streams.push_back(s);
  };
  // Stream 0 is the unnamed layer parameter that SubProperty never returns, so the visible
  // parameters are 1 to 6, Anchor to Border.
  add("", PF_Param_LAYER, {});
  // Defaults come from the source item, or the comp for sourceless layers. In a 1920x1080 comp,
  // Anchor is (960, 540) and Corner (1010, 590).
  add("Anchor", PF_Param_POINT, {{size->width / 2.0, size->height / 2.0, 0, 0}});
  add("Size From", PF_Param_POPUP, StreamValue::One(3));
  add("Corner", PF_Param_POINT, {{size->width / 2.0 + 50, size->height / 2.0 + 50, 0, 0}});
  add("Width", PF_Param_FLOAT_SLIDER, StreamValue::One(50));
  add("Height", PF_Param_FLOAT_SLIDER, StreamValue::One(50));
  add("Border", PF_Param_FLOAT_SLIDER, StreamValue::One(3));
  return grid;
}

const char* MatchNameOf(const Ref& r) {
  switch (r.kind) {
    case Kind::ANCHOR: return "ADBE Anchor Point";
    case Kind::POSITION: return "ADBE Position";
    case Kind::SCALE: return "ADBE Scale";
    case Kind::ZOOM: return "ADBE Camera Zoom";
    case Kind::SOURCE_TEXT: return "ADBE Text Document";
    case Kind::EFFECTS: return "ADBE Effect Parade";
    // For an effect this is its own match name, and for a parameter its display name.
    case Kind::EFFECT: return EffectOf(r).matchName.c_str();
    case Kind::PARAM: return StreamOf(r).def.name;
  }
  return "";
}

duk_ret_t MatchName(duk_context* ctx) {
  duk_push_string(ctx, MatchNameOf(ThisRef(ctx)));
  return 1;
}

duk_ret_t Name(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  // Yields the same text as matchName for every kind.
  duk_push_string(ctx, r.kind == Kind::EFFECT ? EffectOf(r).matchName.c_str() : MatchNameOf(r));
  return 1;
}

duk_ret_t PropertyIndex(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  // Effects report their 1-based place in the group and parameters their stream index. Other kinds
  // report the stored param, 0.
  duk_push_int(ctx, r.kind == Kind::EFFECT ? r.effect : r.param);
  return 1;
}

duk_ret_t NumProperties(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  int n = 0;
  if (r.kind == Kind::EFFECTS) n = static_cast<int>(r.layer->effects.size());
  // The hidden layer stream at 0 is not counted, so a grid with 7 streams has 6 properties; other
  // kinds have none.
  if (r.kind == Kind::EFFECT) n = static_cast<int>(EffectOf(r).streams.size()) - 1;
  duk_push_int(ctx, n);
  return 1;
}

duk_ret_t SubProperty(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  // A number matches a position. Anything else is coerced to a string and matched against effect
  // match names or parameter names.
  const bool byIndex = duk_is_number(ctx, 0);
  const int index = duk_get_int(ctx, 0);
  const char* name = byIndex ? "" : duk_safe_to_string(ctx, 0);
  if (r.kind == Kind::EFFECTS) {
    const int count = static_cast<int>(r.layer->effects.size());
    for (int i = 1; i <= count; ++i)
      if (byIndex ? i == index : r.layer->effects[static_cast<size_t>(i - 1)]->matchName == name) {
        PushProperty(ctx, *r.layer, Kind::EFFECT, i);
        return 1;
      }
    duk_push_null(ctx);
    return 1;
  }
  if (r.kind == Kind::EFFECT) {
    const auto& streams = EffectOf(r).streams;
    // The loop starts at 1 so stream 0 is never returned. For example, property(4) and
    // property("Width") give the same grid parameter.
    for (int i = 1; i < static_cast<int>(streams.size()); ++i)
      if (byIndex ? i == index : std::strcmp(streams[static_cast<size_t>(i)].def.name, name) == 0) {
        PushProperty(ctx, *r.layer, Kind::PARAM, r.effect, i);
        return 1;
      }
    // An unmatched name or index gives null rather than an error.
    duk_push_null(ctx);
    return 1;
  }
  Fail(ctx, "This property has no properties");
}

duk_ret_t AddProperty(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  if (r.kind != Kind::EFFECTS) Fail(ctx, "Properties can only be added to the effects group");
  // Only the grid effect can be added. It is appended, so its 1-based index is the new effect
  // count.
  if (std::strcmp(duk_safe_to_string(ctx, 0), "ADBE Grid") != 0) Fail(ctx, "Unknown effect");
  r.layer->effects.push_back(MakeGrid(*r.layer));
  RecordChange("Add Effect");
  PushProperty(ctx, *r.layer, Kind::EFFECT, static_cast<int>(r.layer->effects.size()));
  return 1;
}

duk_ret_t GetSelected(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  // Only effects carry selection; every other kind reads false and ignores writes.
  duk_push_boolean(ctx, r.kind == Kind::EFFECT && EffectOf(r).selected);
  return 1;
}

duk_ret_t SetSelected(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  if (r.kind == Kind::EFFECT) EffectOf(r).selected = duk_to_boolean(ctx, 0);
  return 0;
}

void PushStreamValue(duk_context* ctx, const Layer& layer, const Stream& s) {
  switch (s.def.param_type) {
    case PF_Param_LAYER: {
      // Scripts see the layer's index; the stream keeps its id.
      const Layer* chosen = layer.parentComp->FindLayer(static_cast<A_long>(s.value.one()));
      duk_push_int(ctx, chosen ? chosen->Index() : 0);
      return;
    }
    case PF_Param_POINT:
      PushNumbers(ctx, s.value.v.data(), 2);
      return;
    case PF_Param_COLOR: {
      // Colours are stored alpha first and shown as [r, g, b, a]. For example, stored {1, 0.5,
      // 0.2, 0.1} reads [0.5, 0.2, 0.1, 1].
      const double rgba[4] = {s.value.v[1], s.value.v[2], s.value.v[3], s.value.v[0]};
      PushNumbers(ctx, rgba, 4);
      return;
    }
    default:
      duk_push_number(ctx, s.value.one());
  }
}

duk_ret_t Value(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  Layer& layer = *r.layer;
  TransformPair t;
  if (TransformOf(r, &t)) {
    const double xyz[3] = {*t.x, *t.y, t.z};
    // 3D layers get a third element, the constant z, so a 3D layer's scale reads [sx, sy, 100].
    PushNumbers(ctx, xyz, (layer.flags & AEGP_LayerFlag_LAYER_IS_3D) ? 3 : 2);
  } else if (r.kind == Kind::ZOOM) {
    // Reports the static zoom value without consulting keyframes; an empty value reads 0.
    duk_push_number(ctx, layer.zoom.value.empty() ? 0.0 : layer.zoom.value[0]);
  } else if (r.kind == Kind::SOURCE_TEXT) {
    PushTextDocument(ctx, layer.textDocument);
  } else if (r.kind == Kind::PARAM) {
    PushStreamValue(ctx, layer, StreamOf(r));
  } else {
    Fail(ctx, "This property has no value");
  }
  return 1;
}

duk_ret_t SetValue(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  Layer& layer = *r.layer;
  // The lock check runs before any argument is read, so nothing on a locked layer changes.
  if (layer.flags & AEGP_LayerFlag_LOCKED) Fail(ctx, "Can not change a locked layer");
  double v[4] = {0, 0, 0, 0};
  // Up to 4 numbers are read, enough for a colour; a single number gives n = 1.
  const int n = ReadNumbers(ctx, 0, v, 4);
  TransformPair t;
  if (TransformOf(r, &t)) {
    // A third number is accepted but dropped, since z is not stored.
    if (n < 2) Fail(ctx, "Expected an array of 2 or 3 numbers");
    *t.x = v[0];
    *t.y = v[1];
  } else if (r.kind == Kind::ZOOM) {
    if (n != 1) Fail(ctx, "Expected a number");
    // A keyed zoom is refused a static value, which leaves its keys as they are.
    if (!layer.zoom.keys.empty()) Fail(ctx, "The property has keyframes; use setValueAtKey");
    layer.zoom.value = {v[0]};
  } else if (r.kind == Kind::SOURCE_TEXT) {
    // Works on a copy and commits it only when the read succeeds, so a failed read leaves the
    // layer's text as it was.
    TextDocument doc = layer.textDocument;
    const bool ok = ReadTextDocument(ctx, 0, &doc);
    if (ok) layer.textDocument = doc;
    if (!ok) {
      doc = TextDocument{};
      Fail(ctx, "Expected a TextDocument");
    }
  } else if (r.kind == Kind::PARAM) {
    Stream& s = StreamOf(r);
    if (s.def.param_type == PF_Param_LAYER) {
      const int index = static_cast<int>(v[0]);
      if (n != 1 || index < 0 || index > static_cast<int>(layer.parentComp->layers.size()))
        Fail(ctx, "Layer index out of range");
      // Index 0 stores id 0, meaning no layer. Otherwise the chosen layer's id is stored, so the
      // link survives reordering; for example, setValue(2) stores layers[1]->id.
      s.value = StreamValue::One(index == 0 ? 0 : layer.parentComp->layers[static_cast<size_t>(index - 1)]->id);
    } else if (s.def.param_type == PF_Param_POINT) {
      if (n != 2) Fail(ctx, "Expected an array of 2 numbers");
      s.value = StreamValue{{v[0], v[1], 0, 0}};
    } else if (s.def.param_type == PF_Param_COLOR) {
      if (n < 3) Fail(ctx, "Expected an array of 3 or 4 numbers");
      // Input is [r, g, b] or [r, g, b, a] and is stored alpha first, with alpha 1 when omitted.
      // So [0.5, 0.2, 0.1] becomes {1, 0.5, 0.2, 0.1}.
      s.value = StreamValue{{n == 4 ? v[3] : 1.0, v[0], v[1], v[2]}};
    } else {
      if (n != 1) Fail(ctx, "Expected a number");
      s.value = StreamValue::One(v[0]);
    }
  } else {
    Fail(ctx, "This property has no value");
  }
  // The undo label uses the match name, e.g. Set ADBE Position.
  RecordChange(std::string("Set ") + MatchNameOf(r));
  return 0;
}

duk_ret_t NumKeys(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  // Only camera zoom holds keyframes; every other kind reports 0.
  duk_push_int(ctx, r.kind == Kind::ZOOM ? static_cast<int>(r.layer->zoom.keys.size()) : 0);
  return 1;
}

int KeyIndex(duk_context* ctx, const Ref& r) {
  const int k = duk_to_int(ctx, 0);
  // Converts the 1-based script index to 0-based, and fails for any non-zoom property.
  if (r.kind != Kind::ZOOM || k < 1 || k > static_cast<int>(r.layer->zoom.keys.size()))
    Fail(ctx, "Keyframe index out of range");
  return k - 1;
}

duk_ret_t KeyValue(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  const int k = KeyIndex(ctx, r);
  duk_push_number(ctx, r.layer->zoom.keys[static_cast<size_t>(k)].second.at(0));
  return 1;
}

duk_ret_t SetValueAtKey(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  const int k = KeyIndex(ctx, r);
  // Replaces the key's value with one number while the pair's first member is kept.
  r.layer->zoom.keys[static_cast<size_t>(k)].second = {duk_to_number(ctx, 1)};
  RecordChange("Set Keyframe");
  return 0;
}

duk_ret_t GetExpression(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  duk_push_string(ctx, r.kind == Kind::PARAM ? StreamOf(r).expression.c_str() : "");
  return 1;
}

duk_ret_t SetExpression(duk_context* ctx) {
  const Ref r = ThisRef(ctx);
  if (r.kind != Kind::PARAM) Fail(ctx, "This property can not have an expression");
  Stream& s = StreamOf(r);
  s.expression = duk_safe_to_string(ctx, 0);
  // An empty string disables the expression; any other text enables it.
  s.expressionEnabled = !s.expression.empty();
  RecordChange("Expression");
  return 0;
}

}  // namespace

void PushLayerProperty(duk_context* ctx, Layer& layer, const char* name) {
  struct Named {
    const char* name;
    const char* matchName;
    Kind kind;
  };
  static const Named kNamed[] = {{"Anchor Point", "ADBE Anchor Point", Kind::ANCHOR},
                                 {"Position", "ADBE Position", Kind::POSITION},
                                 {"Scale", "ADBE Scale", Kind::SCALE},
                                 {"Zoom", "ADBE Camera Zoom", Kind::ZOOM},
                                 {"Source Text", "ADBE Text Document", Kind::SOURCE_TEXT},
                                 {"Effects", "ADBE Effect Parade", Kind::EFFECTS}};
  // A name matches either the display name or the match name, e.g. "Position" or "ADBE Position".
  // Zoom fits only cameras and Source Text only text layers, and a miss pushes null.
  for (const Named& n : kNamed)
    if (std::strcmp(name, n.name) == 0 || std::strcmp(name, n.matchName) == 0) {
      const bool fits = (n.kind != Kind::ZOOM || layer.kind == LayerKind::CAMERA) &&
                        (n.kind != Kind::SOURCE_TEXT || layer.kind == LayerKind::TEXT);
      if (fits) {
        PushProperty(ctx, layer, n.kind);
        return;
      }
    }
  duk_push_null(ctx);
}

void PushEffectProperty(duk_context* ctx, Layer& layer, int effectIndex) {
  PushProperty(ctx, layer, Kind::EFFECT, effectIndex);
}

void InitProperties(duk_context* ctx) {
  duk_push_object(ctx);
  DefineAccessor(ctx, -1, "matchName", &MatchName, nullptr);
  DefineAccessor(ctx, -1, "name", &Name, nullptr);
  DefineAccessor(ctx, -1, "propertyIndex", &PropertyIndex, nullptr);
  DefineAccessor(ctx, -1, "numProperties", &NumProperties, nullptr);
  DefineAccessor(ctx, -1, "selected", &GetSelected, &SetSelected);
  // value is read-only as a property; writes go through setValue, which validates the input by
  // kind.
  DefineAccessor(ctx, -1, "value", &Value, nullptr);
  DefineAccessor(ctx, -1, "numKeys", &NumKeys, nullptr);
  DefineAccessor(ctx, -1, "expression", &GetExpression, &SetExpression);
  // One prototype serves every kind, so each method checks the stored kind itself.
  const duk_function_list_entry methods[] = {{"property", &SubProperty, 1},
                                             {"addProperty", &AddProperty, 1},
                                             {"setValue", &SetValue, 1},
                                             {"keyValue", &KeyValue, 1},
                                             {"setValueAtKey", &SetValueAtKey, 2},
                                             {nullptr, nullptr, 0}};
  duk_put_function_list(ctx, -1, methods);
  StashProto(ctx, kPropertyProto);
}

}  // namespace hostsim::scripting
