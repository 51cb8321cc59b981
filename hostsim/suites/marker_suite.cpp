// "AEGP Marker Suite" 2: marker values with their UTF-16 strings and flags.
#include "hostsim/suites/host_call.h"
#include "hostsim/suites/register.h"

namespace hostsim {
namespace {

// Marker handles are the pointers New returns, cast; Find checks a handle against this pool before
// any use.
RefPool<MarkerValue>& Markers() { return Host::Current().aegp().markers; }

// An unknown string type gives null, and each caller turns that into A_Err_PARAMETER.
std::u16string* StringOf(Marker& m, AEGP_MarkerStringType which) {
  switch (which) {
    case AEGP_MarkerString_COMMENT:
      return &m.comment;
    case AEGP_MarkerString_CHAPTER:
      return &m.chapter;
    case AEGP_MarkerString_URL:
      return &m.url;
    case AEGP_MarkerString_FRAME_TARGET:
      return &m.frameTarget;
    case AEGP_MarkerString_CUE_POINT_NAME:
      return &m.cuePointName;
    default:
      return nullptr;
  }
}

// Only navigation and protect-region are stored; any other flag type gives null and
// A_Err_PARAMETER.
bool* FlagOf(Marker& m, AEGP_MarkerFlagType flag) {
  switch (flag) {
    case AEGP_MarkerFlag_NAVIGATION:
      return &m.navigation;
    case AEGP_MarkerFlag_PROTECT_REGION:
      return &m.protectRegion;
    default:
      return nullptr;
  }
}

A_Err NewMarker(AEGP_MarkerValP* marker) {
  return HostCall("AEGP_NewMarker", [&]() -> A_Err {
    if (!marker) return A_Err_PARAMETER;
    *marker = reinterpret_cast<AEGP_MarkerValP>(Markers().New(MarkerValue{}));
    return A_Err_NONE;
  });
}

A_Err DisposeMarker(AEGP_MarkerValP marker) {
  // HostRelease disposes before the fault check, so an injected failure still frees the record. An
  // unknown handle gives A_Err_PARAMETER.
  return HostRelease("AEGP_DisposeMarker",
                     [&]() -> A_Err { return Markers().Dispose(marker) ? A_Err_NONE : A_Err_PARAMETER; });
}

A_Err DuplicateMarker(AEGP_MarkerValP marker, AEGP_MarkerValP* new_marker) {
  return HostCall("AEGP_DuplicateMarker", [&]() -> A_Err {
    const MarkerValue* m = Markers().Find(marker);
    if (!m || !new_marker) return A_Err_PARAMETER;
    *new_marker = reinterpret_cast<AEGP_MarkerValP>(Markers().New(*m));
    return A_Err_NONE;
  });
}

A_Err SetMarkerFlag(AEGP_MarkerValP marker, AEGP_MarkerFlagType flag, A_Boolean value) {
  return HostCall("AEGP_SetMarkerFlag", [&]() -> A_Err {
    MarkerValue* m = Markers().Find(marker);
    bool* f = m ? FlagOf(m->marker, flag) : nullptr;
    if (!f) return A_Err_PARAMETER;
    *f = value != 0;
    return A_Err_NONE;
  });
}

A_Err GetMarkerFlag(AEGP_ConstMarkerValP marker, AEGP_MarkerFlagType flag, A_Boolean* value) {
  return HostCall("AEGP_GetMarkerFlag", [&]() -> A_Err {
    MarkerValue* m = Markers().Find(marker);
    bool* f = m ? FlagOf(m->marker, flag) : nullptr;
    if (!f || !value) return A_Err_PARAMETER;
    *value = *f;
    return A_Err_NONE;
  });
}

A_Err GetMarkerString(AEGP_PluginID plugin_id, AEGP_ConstMarkerValP marker, AEGP_MarkerStringType which,
                      AEGP_MemHandle* unicode) {
  return HostCall("AEGP_GetMarkerString", [&]() -> A_Err {
    NotePluginId("AEGP_GetMarkerString", plugin_id);
    MarkerValue* m = Markers().Find(marker);
    const std::u16string* s = m ? StringOf(m->marker, which) : nullptr;
    if (!s || !unicode) return A_Err_PARAMETER;
    *unicode = NewUTF16MemHandle(*s);
    return A_Err_NONE;
  });
}

A_Err SetMarkerString(AEGP_MarkerValP marker, AEGP_MarkerStringType which, const A_u_short* unicode, A_long length) {
  return HostCall("AEGP_SetMarkerString", [&]() -> A_Err {
    MarkerValue* m = Markers().Find(marker);
    std::u16string* s = m ? StringOf(m->marker, which) : nullptr;
    // The length counts UTF-16 units. Null text is accepted only with length 0, which clears the
    // string.
    if (!s || length < 0 || (length > 0 && !unicode)) return A_Err_PARAMETER;
    s->assign(reinterpret_cast<const char16_t*>(unicode), static_cast<size_t>(length));
    return A_Err_NONE;
  });
}

const AEGP_MarkerSuite2 kMarkerSuite = {&NewMarker,     &DisposeMarker,   &DuplicateMarker, &SetMarkerFlag,
                                        &GetMarkerFlag, &GetMarkerString, &SetMarkerString};

}  // namespace

void RegisterMarkerSuite(Host& host) { host.suites().Add(&kMarkerSuite); }

}  // namespace hostsim
