// The AEGP suites: the host's project, layers, streams, keys, markers, memory and scripting.
// Every function that takes a plug-in id is given 0 by the effect.
#pragma once

#include "a_types.h"
#include "pf_effect.h"

using AEGP_PluginID = A_long;
using AEGP_EffectRefH = struct _AEGP_EffectRef*;
using AEGP_LayerH = struct _AEGP_Layer*;
using AEGP_CompH = struct _AEGP_Comp*;
using AEGP_ItemH = struct _AEGP_Item*;
using AEGP_StreamRefH = struct _AEGP_StreamRef*;
using AEGP_MarkerValP = struct _AEGP_MarkerVal*;
using AEGP_ConstMarkerValP = const struct _AEGP_MarkerVal*;
using AEGP_MemHandle = struct _AEGP_MemHandle*;
using AEGP_TextDocumentH = struct _AEGP_TextDocument*;
using AEGP_LayerIDVal = A_long;
using AEGP_KeyframeIndex = A_long;
using AEGP_MemSize = A_u_longlong;

// Which clock an A_Time passed with it is on: the layer's own time or its composition's.
enum AEGP_LTimeMode : A_long { AEGP_LTimeMode_LayerTime = 0, AEGP_LTimeMode_CompTime = 1 };

using AEGP_LayerFlags = A_long;
// Bits of the mask AEGP_GetLayerFlags gives; each flag is one bit, tested with a bitwise and, and
// NONE means no bit is set.
constexpr AEGP_LayerFlags AEGP_LayerFlag_NONE = 0;
constexpr AEGP_LayerFlags AEGP_LayerFlag_VIDEO_ACTIVE = 0x1;
constexpr AEGP_LayerFlags AEGP_LayerFlag_AUDIO_ACTIVE = 0x2;
constexpr AEGP_LayerFlags AEGP_LayerFlag_EFFECTS_ACTIVE = 0x4;
constexpr AEGP_LayerFlags AEGP_LayerFlag_MOTION_BLUR = 0x8;
constexpr AEGP_LayerFlags AEGP_LayerFlag_FRAME_BLENDING = 0x10;
constexpr AEGP_LayerFlags AEGP_LayerFlag_LOCKED = 0x20;
constexpr AEGP_LayerFlags AEGP_LayerFlag_SHY = 0x40;
constexpr AEGP_LayerFlags AEGP_LayerFlag_COLLAPSE = 0x80;
constexpr AEGP_LayerFlags AEGP_LayerFlag_AUTO_ORIENT_ROTATION = 0x100;
constexpr AEGP_LayerFlags AEGP_LayerFlag_ADJUSTMENT_LAYER = 0x200;
constexpr AEGP_LayerFlags AEGP_LayerFlag_TIME_REMAPPING = 0x400;
constexpr AEGP_LayerFlags AEGP_LayerFlag_LAYER_IS_3D = 0x800;
constexpr AEGP_LayerFlags AEGP_LayerFlag_LOOK_AT_CAMERA = 0x1000;
constexpr AEGP_LayerFlags AEGP_LayerFlag_LOOK_AT_POI = 0x2000;
constexpr AEGP_LayerFlags AEGP_LayerFlag_SOLO = 0x4000;
constexpr AEGP_LayerFlags AEGP_LayerFlag_MARKERS_LOCKED = 0x8000;
constexpr AEGP_LayerFlags AEGP_LayerFlag_NULL_LAYER = 0x10000;
constexpr AEGP_LayerFlags AEGP_LayerFlag_HIDE_LOCKED_MASKS = 0x20000;
constexpr AEGP_LayerFlags AEGP_LayerFlag_GUIDE_LAYER = 0x40000;

using AEGP_CompFlags = A_long;
// Bits of the mask AEGP_GetCompFlags gives, one per flag, tested with a bitwise and.
constexpr AEGP_CompFlags AEGP_CompFlag_SHOW_ALL_SHY = 0x1;
constexpr AEGP_CompFlags AEGP_CompFlag_ENABLE_MOTION_BLUR = 0x8;
constexpr AEGP_CompFlags AEGP_CompFlag_ENABLE_TIME_FILTER = 0x10;
constexpr AEGP_CompFlags AEGP_CompFlag_GRID_TO_FRAMES = 0x20;

using AEGP_DynStreamFlags = A_long;
// Bits AEGP_GetDynamicStreamFlags reports for a stream; AEGP_SetDynamicStreamFlag changes one of
// them per call.
constexpr AEGP_DynStreamFlags AEGP_DynStreamFlag_ACTIVE_EYEBALL = 0x1;
constexpr AEGP_DynStreamFlags AEGP_DynStreamFlag_HIDDEN = 0x2;
constexpr AEGP_DynStreamFlags AEGP_DynStreamFlag_DISABLED = 0x4;
constexpr AEGP_DynStreamFlags AEGP_DynStreamFlag_ELIDED = 0x8;

// Ids of a layer's own streams for AEGP_GetNewLayerStream; the numbering has gaps, so values are
// taken from these names rather than counted, and NONE names no stream.
enum AEGP_LayerStream : A_long {
  AEGP_LayerStream_NONE = -1,
  AEGP_LayerStream_ANCHORPOINT = 0,
  AEGP_LayerStream_POSITION = 1,
  AEGP_LayerStream_SCALE = 2,
  AEGP_LayerStream_ROTATION = 3,
  AEGP_LayerStream_OPACITY = 4,
  AEGP_LayerStream_MARKER = 6,
  AEGP_LayerStream_SOURCE_TEXT = 33,
};

// Which text of a marker AEGP_GetMarkerString and AEGP_SetMarkerString read or write.
enum AEGP_MarkerStringType : A_long {
  AEGP_MarkerString_NONE = 0,
  AEGP_MarkerString_COMMENT = 1,
  AEGP_MarkerString_CHAPTER = 2,
  AEGP_MarkerString_URL = 3,
  AEGP_MarkerString_FRAME_TARGET = 4,
  AEGP_MarkerString_CUE_POINT_NAME = 5,
};

// Flags read and set one at a time by AEGP_GetMarkerFlag and AEGP_SetMarkerFlag.
enum AEGP_MarkerFlagType : A_long {
  AEGP_MarkerFlag_NONE = 0x0,
  AEGP_MarkerFlag_NAVIGATION = 0x1,
  AEGP_MarkerFlag_PROTECT_REGION = 0x2,
};

// Stream values.
struct AEGP_TwoDVal {
  A_FpLong x, y;
};
struct AEGP_ThreeDVal {
  A_FpLong x, y, z;
};
struct AEGP_ColorVal {
  // Colour channels as doubles, alpha first, then red, green and blue.
  A_FpLong alphaF, redF, greenF, blueF;
};
using AEGP_OneDVal = A_FpLong;

// The first 32 bits of the union hold a layer parameter's layer id.
union AEGP_StreamVal2 {
  AEGP_LayerIDVal layer_id;
  AEGP_OneDVal one_d;
  AEGP_TwoDVal two_d;
  AEGP_ThreeDVal three_d;
  AEGP_ColorVal color;
  // A marker stream's value, read through the marker suite.
  AEGP_MarkerValP markerP;
  AEGP_TextDocumentH text_documentH;
};

struct AEGP_StreamValue2 {
  // A value together with the stream it came from. Which member of val holds it depends on that
  // stream's type. A value filled by AEGP_GetNewStreamValue or AEGP_GetNewKeyframeValue goes back
  // through AEGP_DisposeStreamValue.
  AEGP_StreamRefH streamH;
  AEGP_StreamVal2 val;
};

// Names the host knows each suite by; every suite struct's kName points at one of these.
constexpr const char kAEGPPFInterfaceSuite[] = "AEGP PF Interface Suite";
constexpr const char kAEGPLayerSuite[] = "AEGP Layer Suite";
constexpr const char kAEGPCompSuite[] = "AEGP Comp Suite";
constexpr const char kAEGPItemSuite[] = "AEGP Item Suite";
constexpr const char kAEGPEffectSuite[] = "AEGP Effect Suite";
constexpr const char kAEGPStreamSuite[] = "AEGP Stream Suite";
constexpr const char kAEGPDynamicStreamSuite[] = "AEGP Dynamic Stream Suite";
constexpr const char kAEGPKeyframeSuite[] = "AEGP Keyframe Suite";
constexpr const char kAEGPMarkerSuite[] = "AEGP Marker Suite";
constexpr const char kAEGPMemorySuite[] = "AEGP Memory Suite";
constexpr const char kAEGPUtilitySuite[] = "AEGP Utility Suite";
constexpr const char kAEGPIterateSuite[] = "AEGP Iterate Suite";

struct AEGP_PFInterfaceSuite1 {
  // Each suite struct is a table of host function pointers. kName and kVersion name the suite and
  // version the table is acquired as, and the field order is part of that interface.
  static constexpr const char* kName = kAEGPPFInterfaceSuite;
  static constexpr A_long kVersion = 1;
  // The layer the effect instance is applied to.
  A_Err (*AEGP_GetEffectLayer)(PF_ProgPtr effect_ref, AEGP_LayerH* layer);
  // A new AEGP reference to the effect instance; dispose it with AEGP_DisposeEffect.
  A_Err (*AEGP_GetNewEffectForEffect)(AEGP_PluginID plugin_id, PF_ProgPtr effect_ref, AEGP_EffectRefH* effect);
};

// One table layout under several versions: the aliases below differ only in kVersion, so code
// written against one reads the same fields under any of them.
template <A_long Version>
struct AEGP_LayerSuiteV {
  static constexpr const char* kName = kAEGPLayerSuite;
  static constexpr A_long kVersion = Version;
  // The composition that holds layer, which AEGP_GetLayerFromLayerID then searches by id.
  A_Err (*AEGP_GetLayerParentComp)(AEGP_LayerH layer, AEGP_CompH* comp);
  // The layer of comp whose id is id; null when there is none.
  A_Err (*AEGP_GetLayerFromLayerID)(AEGP_CompH comp, AEGP_LayerIDVal id, AEGP_LayerH* layer);
  // Gives every AEGP_LayerFlag bit of the layer in one mask.
  A_Err (*AEGP_GetLayerFlags)(AEGP_LayerH layer, AEGP_LayerFlags* flags);
  // The layer's bounds, masks applied, in layer pixels.
  A_Err (*AEGP_GetLayerMaskedBounds)(AEGP_LayerH layer, AEGP_LTimeMode time_mode, const A_Time* time,
                                     A_FloatRect* bounds);
  // Pairs with AEGP_GetLayerFromLayerID: an id read here, or from a layer parameter's stream
  // value, finds the layer again within its comp.
  A_Err (*AEGP_GetLayerID)(AEGP_LayerH layer, AEGP_LayerIDVal* id);
  // The project item the layer is made from.
  A_Err (*AEGP_GetLayerSourceItem)(AEGP_LayerH layer, AEGP_ItemH* item);
};
using AEGP_LayerSuite11 = AEGP_LayerSuiteV<11>;
using AEGP_LayerSuite13 = AEGP_LayerSuiteV<13>;
using AEGP_LayerSuite14 = AEGP_LayerSuiteV<14>;

// The same layout-under-several-versions pattern as the layer suite.
template <A_long Version>
struct AEGP_CompSuiteV {
  static constexpr const char* kName = kAEGPCompSuite;
  static constexpr A_long kVersion = Version;
  // Gives the comp's AEGP_CompFlag bits in one mask.
  A_Err (*AEGP_GetCompFlags)(AEGP_CompH comp, AEGP_CompFlags* flags);
  // The comp's own project item.
  A_Err (*AEGP_GetItemFromComp)(AEGP_CompH comp, AEGP_ItemH* item);
};
using AEGP_CompSuite15 = AEGP_CompSuiteV<15>;
using AEGP_CompSuite19 = AEGP_CompSuiteV<19>;

template <A_long Version>
struct AEGP_EffectSuiteV {
  static constexpr const char* kName = kAEGPEffectSuite;
  static constexpr A_long kVersion = Version;
  // Releases an effect reference from AEGP_GetNewEffectForEffect.
  A_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effect);
};
using AEGP_EffectSuite2 = AEGP_EffectSuiteV<2>;
using AEGP_EffectSuite3 = AEGP_EffectSuiteV<3>;

template <A_long Version>
struct AEGP_StreamSuiteV {
  static constexpr const char* kName = kAEGPStreamSuite;
  static constexpr A_long kVersion = Version;
  // The stream of the effect's parameter at index (0 is the input layer).
  A_Err (*AEGP_GetNewEffectStreamByIndex)(AEGP_PluginID plugin_id, AEGP_EffectRefH effect, A_long index,
                                          AEGP_StreamRefH* stream);
  // A stream of the layer itself, named by AEGP_LayerStream; like the effect stream above, it is
  // released with AEGP_DisposeStream.
  A_Err (*AEGP_GetNewLayerStream)(AEGP_PluginID plugin_id, AEGP_LayerH layer, AEGP_LayerStream which,
                                  AEGP_StreamRefH* stream);
  // Releases a stream from either GetNew call above.
  A_Err (*AEGP_DisposeStream)(AEGP_StreamRefH stream);
  // The stream's value at time, before (pre_expression true) or after its expression.
  A_Err (*AEGP_GetNewStreamValue)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_LTimeMode time_mode,
                                  const A_Time* time, A_Boolean pre_expression, AEGP_StreamValue2* value);
  // Releases what AEGP_GetNewStreamValue or AEGP_GetNewKeyframeValue put into value.
  A_Err (*AEGP_DisposeStreamValue)(AEGP_StreamValue2* value);
  // Sets a stream without keyframes; undoable.
  A_Err (*AEGP_SetStreamValue)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_StreamValue2* value);
  // Whether the stream's expression is switched on; AEGP_SetExpressionState below switches it.
  A_Err (*AEGP_GetExpressionState)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, A_Boolean* enabled);
  A_Err (*AEGP_SetExpressionState)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, A_Boolean enabled);
  // The expression text comes back in a memory handle, read through the memory suite's lock and
  // unlock and freed there.
  A_Err (*AEGP_GetExpression)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_MemHandle* expression);
  // Sets the stream's expression from narrow zero-terminated text.
  A_Err (*AEGP_SetExpression)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, const A_char* expression);
};
using AEGP_StreamSuite7 = AEGP_StreamSuiteV<7>;
using AEGP_StreamSuite8 = AEGP_StreamSuiteV<8>;
using AEGP_StreamSuite9 = AEGP_StreamSuiteV<9>;

struct AEGP_DynamicStreamSuite2 {
  static constexpr const char* kName = kAEGPDynamicStreamSuite;
  static constexpr A_long kVersion = 2;
  // Gives the stream's AEGP_DynStreamFlag bits in one mask.
  A_Err (*AEGP_GetDynamicStreamFlags)(AEGP_StreamRefH stream, AEGP_DynStreamFlags* flags);
  // Sets (set true) or clears one flag; undoable false keeps it out of the undo history.
  A_Err (*AEGP_SetDynamicStreamFlag)(AEGP_StreamRefH stream, AEGP_DynStreamFlags one_flag, A_Boolean undoable,
                                     A_Boolean set);
};

struct AEGP_KeyframeSuite4 {
  static constexpr const char* kName = kAEGPKeyframeSuite;
  static constexpr A_long kVersion = 4;
  // Number of keyframes on the stream; indices passed to the calls below run from 0 to one less
  // than it.
  A_Err (*AEGP_GetStreamNumKFs)(AEGP_StreamRefH stream, A_long* num_kfs);
  // A keyframe's time on the clock that time_mode names.
  A_Err (*AEGP_GetKeyframeTime)(AEGP_StreamRefH stream, AEGP_KeyframeIndex index, AEGP_LTimeMode time_mode,
                                A_Time* time);
  // Adds a keyframe at time (or finds the one there) and gives its index.
  A_Err (*AEGP_InsertKeyframe)(AEGP_StreamRefH stream, AEGP_LTimeMode time_mode, const A_Time* time,
                               AEGP_KeyframeIndex* index);
  // The keyframe's value, released with AEGP_DisposeStreamValue.
  A_Err (*AEGP_GetNewKeyframeValue)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_KeyframeIndex index,
                                    AEGP_StreamValue2* value);
  // Replaces the value at an existing keyframe index, such as one AEGP_InsertKeyframe gave.
  A_Err (*AEGP_SetKeyframeValue)(AEGP_StreamRefH stream, AEGP_KeyframeIndex index, const AEGP_StreamValue2* value);
};

struct AEGP_MarkerSuite2 {
  static constexpr const char* kName = kAEGPMarkerSuite;
  static constexpr A_long kVersion = 2;
  // A new marker, released with AEGP_DisposeMarker.
  A_Err (*AEGP_NewMarker)(AEGP_MarkerValP* marker);
  A_Err (*AEGP_DisposeMarker)(AEGP_MarkerValP marker);
  // A second marker with the same contents, disposed on its own.
  A_Err (*AEGP_DuplicateMarker)(AEGP_MarkerValP marker, AEGP_MarkerValP* new_marker);
  A_Err (*AEGP_SetMarkerFlag)(AEGP_MarkerValP marker, AEGP_MarkerFlagType flag, A_Boolean value);
  A_Err (*AEGP_GetMarkerFlag)(AEGP_ConstMarkerValP marker, AEGP_MarkerFlagType flag, A_Boolean* value);
  // A new memory handle holding the string as zero-terminated UTF-16.
  A_Err (*AEGP_GetMarkerString)(AEGP_PluginID plugin_id, AEGP_ConstMarkerValP marker, AEGP_MarkerStringType which,
                                AEGP_MemHandle* unicode);
  // Sets the chosen string of marker from length UTF-16 units.
  A_Err (*AEGP_SetMarkerString)(AEGP_MarkerValP marker, AEGP_MarkerStringType which, const A_u_short* unicode,
                                A_long length);
};

struct AEGP_MemorySuite1 {
  static constexpr const char* kName = kAEGPMemorySuite;
  static constexpr A_long kVersion = 1;
  // Allocates size bytes under the label what; the handle is released with AEGP_FreeMemHandle.
  A_Err (*AEGP_NewMemHandle)(AEGP_PluginID plugin_id, const A_char* what, AEGP_MemSize size, A_long flags,
                             AEGP_MemHandle* handle);
  A_Err (*AEGP_FreeMemHandle)(AEGP_MemHandle handle);
  // Gives the handle's memory, which is used only until the matching AEGP_UnlockMemHandle.
  A_Err (*AEGP_LockMemHandle)(AEGP_MemHandle handle, void** memory);
  A_Err (*AEGP_UnlockMemHandle)(AEGP_MemHandle handle);
  // Size in bytes of the handle's memory.
  A_Err (*AEGP_GetMemHandleSize)(AEGP_MemHandle handle, AEGP_MemSize* size);
};

template <A_long Version>
struct AEGP_UtilitySuiteV {
  static constexpr const char* kName = kAEGPUtilitySuite;
  static constexpr A_long kVersion = Version;
  // Starts one named step of the host's undo history; groups nest.
  A_Err (*AEGP_StartUndoGroup)(const A_char* undo_name);
  // Closes the most recently started undo group; each start needs one end.
  A_Err (*AEGP_EndUndoGroup)();
  // Runs a host script; result and error texts come back in memory handles when asked for.
  A_Err (*AEGP_ExecuteScript)(AEGP_PluginID plugin_id, const A_char* script, A_Boolean platform_encoding,
                              AEGP_MemHandle* result, AEGP_MemHandle* error);
};
using AEGP_UtilitySuite7 = AEGP_UtilitySuiteV<7>;
using AEGP_UtilitySuite11 = AEGP_UtilitySuiteV<11>;

using AEGP_IterateFunc = A_Err (*)(void* refcon, A_long thread_index, A_long i, A_long iterations);

// Spreads a loop over host threads, so fn must allow any two indices to run at the same time.
struct AEGP_IterateSuite1 {
  static constexpr const char* kName = kAEGPIterateSuite;
  static constexpr A_long kVersion = 1;
  // How many threads the host iterates on.
  A_Err (*AEGP_GetNumThreads)(A_long* num_threads);
  // Calls fn for i = 0 .. iterations - 1, several at once on host threads; the first error wins.
  A_Err (*AEGP_IterateGeneric)(A_long iterations, void* refcon, AEGP_IterateFunc fn);
};
