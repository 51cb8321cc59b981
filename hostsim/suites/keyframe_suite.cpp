// "AEGP Keyframe Suite" 4: keyframes of effect streams, and a layer's markers as the keyframes of
// its marker stream (in time order, numbered from 0).
#include <cmath>
#include <cstring>
#include <string>

#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"
#include "hostsim/suites/stream_values.h"

namespace hostsim {
namespace {

AegpRefs& Refs() { return Host::Current().aegp(); }

// A layer stream takes its layer's composition, and an effect stream goes through its instance's
// layer. With neither, the result is null and CompTime then uses scale 1.
Composition* CompOf(const StreamRef& ref) {
  if (ref.layer) return ref.layer->parentComp;
  return ref.instance && ref.instance->layer ? ref.instance->layer->parentComp : nullptr;
}

// Only a layer stream of type MARKER has the layer's markers as its keys.
bool IsMarkerStream(const StreamRef& ref) { return ref.layer && ref.which == AEGP_LayerStream_MARKER; }

// An effect ref whose index is out of range counts as having 0 keys, so KeyedStream rejects every
// index for it.
A_long KeyCount(const StreamRef& ref) {
  if (IsMarkerStream(ref)) return static_cast<A_long>(ref.layer->markers.size());
  const Stream* s = EffectStreamOf(ref);
  return s ? static_cast<A_long>(s->keyframes.size()) : 0;
}

// The index is not checked here; callers pass one that KeyedStream has already accepted.
double KeyTime(const StreamRef& ref, A_long index) {
  if (IsMarkerStream(ref)) return ref.layer->markers[static_cast<size_t>(index)].time;
  return EffectStreamOf(ref)->keyframes[static_cast<size_t>(index)].time;
}

// Returns null for an unknown handle or for an index outside [0, count). After a non-null result,
// callers may index markers or keyframes directly.
const StreamRef* KeyedStream(AEGP_StreamRefH stream, A_long index) {
  const StreamRef* ref = Refs().streams.Find(stream);
  if (!ref || index < 0 || index >= KeyCount(*ref)) return nullptr;
  return ref;
}

A_Err GetStreamNumKFs(AEGP_StreamRefH stream, A_long* num_kfs) {
  return HostCall("AEGP_GetStreamNumKFs", [&]() -> A_Err {
    const StreamRef* ref = Refs().streams.Find(stream);
    if (!ref || !num_kfs) return A_Err_PARAMETER;
    *num_kfs = KeyCount(*ref);
    return A_Err_NONE;
  });
}

A_Err GetKeyframeTime(AEGP_StreamRefH stream, AEGP_KeyframeIndex index, AEGP_LTimeMode time_mode, A_Time* time) {
  return HostCall("AEGP_GetKeyframeTime", [&]() -> A_Err {
    const StreamRef* ref = KeyedStream(stream, index);
    if (!ref || !time || !ValidTimeMode(time_mode)) return A_Err_PARAMETER;
    *time = CompTime(CompOf(*ref), KeyTime(*ref, index));
    return A_Err_NONE;
  });
}

A_Err InsertKeyframe(AEGP_StreamRefH stream, AEGP_LTimeMode time_mode, const A_Time* time,
                     AEGP_KeyframeIndex* index) {
  return HostCall("AEGP_InsertKeyframe", [&]() -> A_Err {
    const StreamRef* ref = Refs().streams.Find(stream);
    if (!ref || !time || time->scale == 0 || !index || !ValidTimeMode(time_mode)) return A_Err_PARAMETER;
    // Keys live on the composition's time grid; a key already there is found, not doubled.
    const Composition* comp = CompOf(*ref);
    // Without a composition, the caller's own scale serves as the grid.
    const A_u_long scale = comp ? comp->TimeScale() : time->scale;
    // Snaps the time to the grid. For example, value 1001 at scale 1000 in a comp of scale 30
    // gives 30.03, which rounds to 30, so the key lands at 1.0 s.
    const double seconds = static_cast<double>(std::llround(static_cast<double>(time->value) * scale / time->scale)) / scale;
    if (IsMarkerStream(*ref)) {
      std::vector<Marker>& markers = ref->layer->markers;
      // Both times are compared as grid values, so any two times that round to the same frame
      // count as one key. The existing index is then returned with no undo entry.
      for (size_t i = 0; i < markers.size(); ++i)
        if (CompTime(comp, markers[i].time).value == CompTime(comp, seconds).value) {
          *index = static_cast<A_long>(i);
          return A_Err_NONE;
        }
      const Marker& added = ref->layer->AddMarker(seconds, u"");
      *index = static_cast<A_long>(&added - markers.data());
      // An undo entry is recorded only when a marker is actually added.
      Host::Current().undo().Record("Add Marker");
      return A_Err_NONE;
    }
    Stream* s = EffectStreamOf(*ref);
    // An effect ref with an out-of-range index has no keyframe list to insert into.
    if (!s) return A_Err_PARAMETER;
    for (size_t i = 0; i < s->keyframes.size(); ++i)
      if (CompTime(comp, s->keyframes[i].time).value == CompTime(comp, seconds).value) {
        *index = static_cast<A_long>(i);
        return A_Err_NONE;
      }
    // The new key takes the value that ValueAt gives for the stream at that snapped time.
    const Keyframe& added = s->AddKeyframe(seconds, s->ValueAt(seconds));
    *index = static_cast<A_long>(&added - s->keyframes.data());
    Host::Current().undo().Record(std::string("Add Keyframe ") + s->def.name);
    return A_Err_NONE;
  });
}

A_Err GetNewKeyframeValue(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_KeyframeIndex index,
                          AEGP_StreamValue2* value) {
  return HostCall("AEGP_GetNewKeyframeValue", [&]() -> A_Err {
    NotePluginId("AEGP_GetNewKeyframeValue", plugin_id);
    const StreamRef* ref = KeyedStream(stream, index);
    if (!ref || !value) return A_Err_PARAMETER;
    // The whole struct is zeroed, so fields this call does not set read as zero.
    std::memset(value, 0, sizeof *value);
    value->streamH = stream;
    if (IsMarkerStream(*ref)) {
      // The marker is copied into a new record in the markers pool. DisposeStreamValue frees that
      // record through markerP when the value's stream is a marker stream.
      MarkerValue copy{ref->layer->markers[static_cast<size_t>(index)]};
      value->val.markerP = reinterpret_cast<AEGP_MarkerValP>(Refs().markers.New(std::move(copy)));
    } else {
      // KeyedStream accepted the index, so an effect stream exists here and the dereference is
      // valid.
      const Stream& s = *EffectStreamOf(*ref);
      value->val = ToAegpValue(s, s.keyframes[static_cast<size_t>(index)].value);
    }
    return A_Err_NONE;
  });
}

A_Err SetKeyframeValue(AEGP_StreamRefH stream, AEGP_KeyframeIndex index, const AEGP_StreamValue2* value) {
  return HostCall("AEGP_SetKeyframeValue", [&]() -> A_Err {
    const StreamRef* ref = KeyedStream(stream, index);
    if (!ref || !value) return A_Err_PARAMETER;
    if (IsMarkerStream(*ref)) {
      // markerP must name a live record in the markers pool, such as one from NewMarker or
      // GetNewKeyframeValue.
      const MarkerValue* m = Refs().markers.Find(value->val.markerP);
      if (!m) return A_Err_PARAMETER;
      Marker& target = ref->layer->markers[static_cast<size_t>(index)];
      // The marker's content is replaced but its time is restored, so this call never moves a
      // marker.
      const double time = target.time;
      target = m->marker;
      target.time = time;
      Host::Current().undo().Record("Change Marker");
    } else {
      Stream& s = *EffectStreamOf(*ref);
      // The value is converted according to the stream's parameter type, and the key's time is
      // left as it is.
      s.keyframes[static_cast<size_t>(index)].value = FromAegpValue(s, value->val);
      Host::Current().undo().Record(std::string("Change Keyframe ") + s.def.name);
    }
    return A_Err_NONE;
  });
}

const AEGP_KeyframeSuite4 kKeyframeSuite = {&GetStreamNumKFs, &GetKeyframeTime, &InsertKeyframe,
                                            &GetNewKeyframeValue, &SetKeyframeValue};

}  // namespace

void RegisterKeyframeSuite(Host& host) { host.suites().Add(&kKeyframeSuite); }

}  // namespace hostsim
