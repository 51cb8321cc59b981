// "AEGP Stream Suite" (versions 7, 8, 9 share one table): effect parameter streams and layer
// streams, their values at a time (keyframes interpolated) and their disposal.
#include <cmath>
#include <cstring>
#include <string>

#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"
#include "hostsim/suites/stream_values.h"

namespace hostsim {

// Returns null for a layer stream ref, which has no instance, or for an index outside the
// instance's streams; callers treat null as a bad ref.
Stream* EffectStreamOf(const StreamRef& ref) {
  if (!ref.instance || ref.index < 0 || ref.index >= static_cast<A_long>(ref.instance->streams.size()))
    return nullptr;
  return &ref.instance->streams[static_cast<size_t>(ref.index)];
}

AEGP_StreamVal2 ToAegpValue(const Stream& stream, const StreamValue& value) {
  AEGP_StreamVal2 out;
  // Zeroing first means that union bytes beyond the member written below are zero.
  std::memset(&out, 0, sizeof out);
  switch (stream.def.param_type) {
    case PF_Param_LAYER:
      // A layer parameter keeps its id as a number in the stream, rounded on the way out; 3.0
      // gives id 3.
      out.layer_id = static_cast<AEGP_LayerIDVal>(std::lround(value.one()));
      break;
    case PF_Param_POINT:
      out.two_d = {value.v[0], value.v[1]};
      break;
    case PF_Param_COLOR:
      out.color = {value.v[0], value.v[1], value.v[2], value.v[3]};
      break;
    default:
      out.one_d = value.one();
      break;
  }
  return out;
}

StreamValue FromAegpValue(const Stream& stream, const AEGP_StreamVal2& value) {
  switch (stream.def.param_type) {
    case PF_Param_LAYER:
      return StreamValue::One(value.layer_id);
    case PF_Param_POINT:
      // A point keeps only x and y; the last two slots are set to zero.
      return StreamValue{{value.two_d.x, value.two_d.y, 0, 0}};
    case PF_Param_COLOR:
      // The channels are stored in v as alpha, red, green, blue, in that order.
      return StreamValue{{value.color.alphaF, value.color.redF, value.color.greenF, value.color.blueF}};
    default:
      return StreamValue::One(value.one_d);
  }
}

namespace {

AegpRefs& Refs() { return Host::Current().aegp(); }

// The fault detail of an effect stream: its parameter's kind, which decides the effect's path.
std::string KindOf(const Stream* s) { return s ? ParamKindDetail(s->def.param_type) : ""; }

std::string KindOfStream(AEGP_StreamRefH stream) {
  const StreamRef* ref = Refs().streams.Find(stream);
  return KindOf(ref ? EffectStreamOf(*ref) : nullptr);
}

A_Err GetNewEffectStreamByIndex(AEGP_PluginID plugin_id, AEGP_EffectRefH effect, A_long index,
                                AEGP_StreamRefH* stream) {
  // HostCall runs this lambda before its fault check to build the detail. Going through
  // EffectStreamOf means an out-of-range index gives an empty detail rather than an out-of-range
  // access.
  const auto kind = [&] {
    const EffectRef* ref = Refs().effects.Find(effect);
    return ref ? KindOf(EffectStreamOf(StreamRef{ref->instance, index})) : std::string();
  };
  return HostCall("AEGP_GetNewEffectStreamByIndex", kind, [&]() -> A_Err {
    NotePluginId("AEGP_GetNewEffectStreamByIndex", plugin_id);
    const EffectRef* ref = Refs().effects.Find(effect);
    if (!ref || !stream) return A_Err_PARAMETER;
    // Unlike UpdateParamUI, index 0 is accepted here.
    if (index < 0 || index >= static_cast<A_long>(ref->instance->streams.size())) return A_Err_PARAMETER;
    StreamRef s;
    s.instance = ref->instance;
    s.index = index;
    *stream = reinterpret_cast<AEGP_StreamRefH>(Refs().streams.New(s));
    return A_Err_NONE;
  });
}

A_Err GetNewLayerStream(AEGP_PluginID plugin_id, AEGP_LayerH layer, AEGP_LayerStream which,
                        AEGP_StreamRefH* stream) {
  return HostCall("AEGP_GetNewLayerStream", [&]() -> A_Err {
    NotePluginId("AEGP_GetNewLayerStream", plugin_id);
    // A layer stream ref records only the layer and the stream type.
    if (!layer || !stream || which == AEGP_LayerStream_NONE) return A_Err_PARAMETER;
    StreamRef s;
    s.layer = reinterpret_cast<Layer*>(layer);
    s.which = which;
    *stream = reinterpret_cast<AEGP_StreamRefH>(Refs().streams.New(s));
    return A_Err_NONE;
  });
}

A_Err DisposeStream(AEGP_StreamRefH stream) {
  return HostRelease("AEGP_DisposeStream",
                  [&]() -> A_Err { return Refs().streams.Dispose(stream) ? A_Err_NONE : A_Err_PARAMETER; });
}

A_Err GetNewStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_LTimeMode time_mode,
                        const A_Time* time, A_Boolean, AEGP_StreamValue2* value) {
  return HostCall("AEGP_GetNewStreamValue", [&] { return KindOfStream(stream); }, [&]() -> A_Err {
    NotePluginId("AEGP_GetNewStreamValue", plugin_id);
    const StreamRef* ref = Refs().streams.Find(stream);
    // A scale of 0 is rejected because the time is divided by it below.
    if (!ref || !time || !value || time->scale == 0 || !ValidTimeMode(time_mode)) return A_Err_PARAMETER;
    std::memset(value, 0, sizeof *value);
    value->streamH = stream;
    // Layers start at composition time 0 here, so layer and composition times agree.
    if (const Stream* s = EffectStreamOf(*ref))
      value->val = ToAegpValue(*s, s->ValueAt(static_cast<double>(time->value) / time->scale));
    return A_Err_NONE;
  });
}

A_Err DisposeStreamValue(AEGP_StreamValue2* value) {
  return HostRelease("AEGP_DisposeStreamValue", [&]() -> A_Err {
    if (!value) return A_Err_PARAMETER;
    // A marker value owns its marker record; other values own nothing.
    if (value->streamH) {
      const StreamRef* ref = Refs().streams.Find(value->streamH);
      if ((!ref || ref->which == AEGP_LayerStream_MARKER) && value->val.markerP)
        Refs().markers.Dispose(value->val.markerP);
    }
    return A_Err_NONE;
  });
}

A_Err SetStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_StreamValue2* value) {
  return HostCall("AEGP_SetStreamValue", [&] { return KindOfStream(stream); }, [&]() -> A_Err {
    NotePluginId("AEGP_SetStreamValue", plugin_id);
    const StreamRef* ref = Refs().streams.Find(stream);
    Stream* s = ref ? EffectStreamOf(*ref) : nullptr;
    if (!s || !value) return A_Err_PARAMETER;
    // A stream with keyframes must be changed through the keyframe suite; here it is rejected.
    if (!s->keyframes.empty()) return A_Err_PARAMETER;  // a keyframed stream is set through its keyframes
    s->value = FromAegpValue(*s, value->val);
    Host::Current().undo().Record(std::string("Set ") + s->def.name);
    return A_Err_NONE;
  });
}

// Expressions live on effect streams as text; the host evaluates an enabled one whenever the
// parameter is read.
Stream* ExpressionStream(AEGP_StreamRefH stream) {
  const StreamRef* ref = Refs().streams.Find(stream);
  return ref ? EffectStreamOf(*ref) : nullptr;
}

A_Err GetExpressionState(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, A_Boolean* enabled) {
  return HostCall("AEGP_GetExpressionState", [&] { return KindOfStream(stream); }, [&]() -> A_Err {
    NotePluginId("AEGP_GetExpressionState", plugin_id);
    const Stream* s = ExpressionStream(stream);
    if (!s || !enabled) return A_Err_PARAMETER;
    *enabled = s->expressionEnabled;
    return A_Err_NONE;
  });
}

A_Err SetExpressionState(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, A_Boolean enabled) {
  return HostCall("AEGP_SetExpressionState", [&] { return KindOfStream(stream); }, [&]() -> A_Err {
    NotePluginId("AEGP_SetExpressionState", plugin_id);
    Stream* s = ExpressionStream(stream);
    if (!s) return A_Err_PARAMETER;
    s->expressionEnabled = enabled != 0;
    // An undo entry is recorded even if the state does not change.
    Host::Current().undo().Record(enabled ? "Enable Expression" : "Disable Expression");
    return A_Err_NONE;
  });
}

A_Err GetExpression(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_MemHandle* expression) {
  return HostCall("AEGP_GetExpression", [&] { return KindOfStream(stream); }, [&]() -> A_Err {
    NotePluginId("AEGP_GetExpression", plugin_id);
    const Stream* s = ExpressionStream(stream);
    if (!s || !expression) return A_Err_PARAMETER;
    MemoryBlock block;
    // Each char becomes one UTF-16 unit, written low byte first. For example, 'A' gives bytes
    // 0x41, 0x00, and two zero bytes end the text.
    for (char c : s->expression) {
      const A_UTF16Char u = static_cast<unsigned char>(c);
      block.bytes.push_back(static_cast<unsigned char>(u & 0xFF));
      block.bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    block.bytes.push_back(0);
    block.bytes.push_back(0);
    *expression = reinterpret_cast<AEGP_MemHandle>(Refs().memory.New(std::move(block)));
    return A_Err_NONE;
  });
}

// Expressions come as narrow zero-terminated text; this host's expressions are ASCII.
A_Err SetExpression(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, const A_char* expression) {
  return HostCall("AEGP_SetExpression", [&] { return KindOfStream(stream); }, [&]() -> A_Err {
    NotePluginId("AEGP_SetExpression", plugin_id);
    Stream* s = ExpressionStream(stream);
    if (!s || !expression) return A_Err_PARAMETER;
    std::string text;
    for (const A_char* p = expression; *p; ++p) {
      // A single byte above 0x7F rejects the whole call and leaves the old expression unchanged.
      if (static_cast<unsigned char>(*p) > 0x7F) return A_Err_PARAMETER;
      text.push_back(*p);
    }
    // The expression is replaced only after all the text has passed the check.
    s->expression = text;
    Host::Current().undo().Record("Set Expression");
    return A_Err_NONE;
  });
}

const AEGP_StreamSuite9 kStreamSuite = {&GetNewEffectStreamByIndex, &GetNewLayerStream,  &DisposeStream,
                                        &GetNewStreamValue,         &DisposeStreamValue, &SetStreamValue,
                                        &GetExpressionState,        &SetExpressionState, &GetExpression,
                                        &SetExpression};

}  // namespace

void RegisterStreamSuite(Host& host) {
  // One table serves versions 7, 8 and 9, so an effect asking for any of these gets the same ten
  // functions.
  for (A_long version : {7, 8, 9}) host.suites().Add(kAEGPStreamSuite, version, &kStreamSuite);
}

}  // namespace hostsim
