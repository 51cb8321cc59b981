// The effect plug-in interface: commands, the records the host passes to EffectMain, parameter
// definitions, worlds and pixels, and the callbacks the host offers inside those records.
#pragma once

#include "a_types.h"
#include "sp_basic.h"

// ---------------------------------------------------------------------------------------------
// Commands (the first argument of EffectMain).
enum PF_Cmd : A_long {
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_UNUSED_0 = 2,
  PF_Cmd_GLOBAL_SETDOWN = 3,
  PF_Cmd_PARAMS_SETUP = 4,
  PF_Cmd_SEQUENCE_SETUP = 5,
  PF_Cmd_SEQUENCE_RESETUP = 6,
  PF_Cmd_SEQUENCE_FLATTEN = 7,
  PF_Cmd_SEQUENCE_SETDOWN = 8,
  PF_Cmd_DO_DIALOG = 9,
  PF_Cmd_FRAME_SETUP = 10,
  PF_Cmd_RENDER = 11,
  PF_Cmd_FRAME_SETDOWN = 12,
  PF_Cmd_USER_CHANGED_PARAM = 13,
  PF_Cmd_UPDATE_PARAMS_UI = 14,
  PF_Cmd_EVENT = 15,
  PF_Cmd_GET_EXTERNAL_DEPENDENCIES = 16,
  PF_Cmd_COMPLETELY_GENERAL = 17,
  PF_Cmd_QUERY_DYNAMIC_FLAGS = 18,
  PF_Cmd_AUDIO_RENDER = 19,
  PF_Cmd_AUDIO_SETUP = 20,
  PF_Cmd_AUDIO_SETDOWN = 21,
  PF_Cmd_ARBITRARY_CALLBACK = 22,
  PF_Cmd_SMART_PRE_RENDER = 23,
  PF_Cmd_SMART_RENDER = 24,
};

// ---------------------------------------------------------------------------------------------
// Out-data flags declared at global set-up.
constexpr A_long PF_OutFlag_NONE = 0;
constexpr A_long PF_OutFlag_NON_PARAM_VARY = 0x4;
constexpr A_long PF_OutFlag_CUSTOM_UI = 0x8000;
constexpr A_long PF_OutFlag_I_AM_OBSOLETE = 0x200000;
constexpr A_long PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x100;
constexpr A_long PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x4000000;

constexpr A_long PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG = 0x8;
constexpr A_long PF_OutFlag2_SUPPORTS_SMART_RENDER = 0x400;
constexpr A_long PF_OutFlag2_FLOAT_COLOR_AWARE = 0x1000;
constexpr A_long PF_OutFlag2_AUTOMATIC_WIDE_TIME_INPUT = 0x20000;
constexpr A_long PF_OutFlag2_I_MIX_GUID_DEPENDENCIES = 0x200000;
constexpr A_long PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 0x8000000;

// ---------------------------------------------------------------------------------------------
// Handles: a pointer to the host's pointer to a block of memory.
using PF_Handle = void**;
using PF_ProgPtr = void*;  // the host's opaque reference to one effect instance

// ---------------------------------------------------------------------------------------------
// Pixels and worlds. Rows are alpha-first, top row first; rowbytes may exceed width * pixel size.
struct PF_Pixel8 {
  A_u_char alpha, red, green, blue;
};
using PF_Pixel = PF_Pixel8;

struct PF_Pixel16 {
  A_u_short alpha, red, green, blue;
};

struct PF_PixelFloat {
  float alpha, red, green, blue;
};
using PF_Pixel32 = PF_PixelFloat;

using PF_Rect = A_LRect;
using PF_LRect = A_LRect;

constexpr A_long PF_WorldFlag_DEEP = 0x1;
constexpr A_long PF_WorldFlag_WRITEABLE = 0x2;

struct PF_EffectWorld {
  A_long world_flags;
  void* data;  // the first row
  A_long rowbytes;
  A_long width;
  A_long height;
  PF_LRect extent_hint;
  A_Ratio pix_aspect_ratio;
  void* platform_ref;
  A_long dephault;  // layer parameters only: PF_LayerDefault_NONE or _MYSELF
};
using PF_LayerDef = PF_EffectWorld;

enum PF_PixelFormat : A_long {
  PF_PixelFormat_ARGB32 = 0x62677261,   // 'argb' 8 bits per channel
  PF_PixelFormat_ARGB64 = 0x62363461,   // 'a64b' 16 bits per channel
  PF_PixelFormat_ARGB128 = 0x38323161,  // 'a128' 32-bit float per channel
  PF_PixelFormat_INVALID = 0x21646162,  // 'bad!'
};

// ---------------------------------------------------------------------------------------------
// Parameter definitions.
enum PF_ParamType : A_long {
  PF_Param_RESERVED = -1,
  PF_Param_LAYER = 0,
  PF_Param_SLIDER = 1,
  PF_Param_FIX_SLIDER = 2,
  PF_Param_ANGLE = 3,
  PF_Param_CHECKBOX = 4,
  PF_Param_COLOR = 5,
  PF_Param_POINT = 6,
  PF_Param_POPUP = 7,
  PF_Param_CUSTOM = 8,
  PF_Param_NO_DATA = 9,
  PF_Param_FLOAT_SLIDER = 10,
  PF_Param_ARBITRARY_DATA = 11,
  PF_Param_PATH = 12,
  PF_Param_GROUP_START = 13,
  PF_Param_GROUP_END = 14,
  PF_Param_BUTTON = 15,
};

constexpr A_long PF_ParamFlag_CANNOT_TIME_VARY = 1 << 1;
constexpr A_long PF_ParamFlag_CANNOT_INTERP = 1 << 2;
constexpr A_long PF_ParamFlag_COLLAPSE_TWIRLY = 1 << 5;
constexpr A_long PF_ParamFlag_START_COLLAPSED = PF_ParamFlag_COLLAPSE_TWIRLY;
constexpr A_long PF_ParamFlag_SUPERVISE = 1 << 6;
constexpr A_long PF_ParamFlag_USE_VALUE_FOR_OLD_PROJECTS = 1 << 7;
constexpr A_long PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN = 1 << 10;

constexpr A_long PF_PUI_NONE = 0;
constexpr A_long PF_PUI_TOPIC = 1 << 0;
constexpr A_long PF_PUI_CONTROL = 1 << 1;
constexpr A_long PF_PUI_STD_CONTROL_ONLY = 1 << 2;
constexpr A_long PF_PUI_NO_ECW_UI = 1 << 3;
constexpr A_long PF_PUI_ECW_SEPARATOR = 1 << 4;
constexpr A_long PF_PUI_DISABLED = 1 << 5;
constexpr A_long PF_PUI_DONT_ERASE_TOPIC = 1 << 6;
constexpr A_long PF_PUI_DONT_ERASE_CONTROL = 1 << 7;
constexpr A_long PF_PUI_RADIO_BUTTON = 1 << 8;
constexpr A_long PF_PUI_INVISIBLE = 1 << 9;

constexpr A_long PF_ValueDisplayFlag_NONE = 0;
constexpr A_long PF_ValueDisplayFlag_PERCENT = 1 << 0;

constexpr A_long PF_LayerDefault_NONE = -1;
constexpr A_long PF_LayerDefault_MYSELF = -2;

constexpr int PF_MAX_EFFECT_PARAM_NAME_LEN = 31;
constexpr int PF_MAX_EFFECT_MSG_LEN = 255;

struct PF_SliderDef {
  A_long value;
  char value_str[32];
  char value_desc[32];
  A_long valid_min, valid_max;
  A_long slider_min, slider_max;
  A_long dephault;
};

struct PF_FloatSliderDef {
  A_FpLong value;
  A_FpLong phase;
  char value_desc[32];
  A_FpShort valid_min, valid_max;
  A_FpShort slider_min, slider_max;
  A_FpShort dephault;
  A_short precision;
  A_short display_flags;
  A_long fs_flags;
  A_FpShort curve_tolerance;
  A_Boolean useExponent;
  A_FpShort exponent;
};

struct PF_PopupDef {
  A_long value;
  A_short num_choices;
  A_short dephault;
  union {
    const char* namesptr;  // items separated by '|'; "(-" is a separator row
  } u;
};

struct PF_CheckBoxDef {
  A_long value;
  A_long dephault;
  union {
    const char* nameptr;
  } u;
};

struct PF_ButtonDef {
  A_long value;
  union {
    const char* namesptr;
  } u;
};

struct PF_ColorDef {
  PF_Pixel8 value;
  PF_Pixel8 dephault;
};

struct PF_PointDef {
  PF_Fixed x_value, y_value;
  char reserved[3];
  A_Boolean restrict_bounds;
  PF_Fixed x_dephault, y_dephault;
};

struct PF_ArbitraryDef {
  A_short id;
  A_short pad;
  PF_Handle dephault;
  PF_Handle value;
  void* refconPV;
};

union PF_ParamDefUnion {
  PF_LayerDef ld;
  PF_SliderDef sd;
  PF_FloatSliderDef fs_d;
  PF_PopupDef pd;
  PF_CheckBoxDef bd;
  PF_ButtonDef button_d;
  PF_ColorDef cd;
  PF_PointDef td;
  PF_ArbitraryDef arb_d;
};

struct PF_ParamDef {
  union {
    A_long id;  // the disk id
    A_long change_flags;
  } uu;
  PF_ParamType param_type;
  char name[32];
  A_long ui_flags;
  A_short ui_width;
  A_short ui_height;
  A_long flags;
  PF_ParamDefUnion u;
};
using PF_ParamDefPtr = PF_ParamDef*;
using PF_ParamList = PF_ParamDef**;

// Registration of a custom control's events.
constexpr A_long PF_CustomEFlag_NONE = 0;
constexpr A_long PF_CustomEFlag_COMP = 1 << 0;
constexpr A_long PF_CustomEFlag_LAYER = 1 << 1;
constexpr A_long PF_CustomEFlag_EFFECT = 1 << 2;
constexpr A_long PF_CustomEFlag_PREVIEW = 1 << 3;

struct PF_CustomUIInfo {
  A_long events;
  A_long comp_ui_width, comp_ui_height, comp_ui_alignment;
  A_long layer_ui_width, layer_ui_height, layer_ui_alignment;
  A_long preview_ui_width, preview_ui_height, preview_ui_alignment;
};

// ---------------------------------------------------------------------------------------------
// Compositing.
enum PF_TransferMode : A_long {
  PF_Xfer_NONE = -1,
  PF_Xfer_COPY = 0,
  PF_Xfer_BEHIND = 1,
  PF_Xfer_IN_FRONT = 2,
};

struct PF_CompositeMode {
  PF_TransferMode xfer;
  A_long rand_seed;
  A_u_char opacity;
  A_Boolean rgb_only;
  A_u_short opacitySu;
};

struct PF_MaskWorld;

enum PF_Quality : A_long { PF_Quality_LO = 0, PF_Quality_HI = 1 };
enum PF_ModeFlags : A_long { PF_MF_Alpha_PREMUL = 0, PF_MF_Alpha_STRAIGHT = 1 };
enum PF_Field : A_long { PF_Field_FRAME = 0, PF_Field_UPPER = 1, PF_Field_LOWER = 2 };

// ---------------------------------------------------------------------------------------------
// Callbacks offered through the in-data.
struct PF_InteractCallbacks {
  // Appends a parameter (index -1) during parameter set-up.
  PF_Err (*add_param)(PF_ProgPtr effect_ref, A_long index, PF_ParamDefPtr def);
  // Fills *param with the value of parameter index at what_time / time_scale.
  PF_Err (*checkout_param)(PF_ProgPtr effect_ref, A_long index, A_long what_time, A_long time_step,
                           A_u_long time_scale, PF_ParamDef* param);
  // Hands back a checked-out parameter.
  PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
  // Registers the events a custom control receives.
  PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* cust_info);
};

struct PF_ANSICallbacks {
  // Copies a zero-terminated string; used for parameter names.
  char* (*strcpy)(char* dst, const char* src);
  // Formats into buffer as the C library's sprintf does (the caller sizes the buffer).
  int (*sprintf)(char* buffer, const char* format, ...);
};

struct PF_UtilCallbacks {
  PF_ANSICallbacks ansi;
  // Fills rect (the whole world when null) with color (transparent black when null).
  PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect,
                 PF_EffectWorld* world);
  // forward true premultiplies, false un-premultiplies.
  PF_Err (*premultiply)(PF_ProgPtr effect_ref, A_long forward, PF_EffectWorld* dst);
  // Composites src_rect of src onto dst at (dest_x, dest_y) with comp_mode.
  PF_Err (*transfer_rect)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags m_flags,
                          PF_Field field, const PF_Rect* src_rect, const PF_EffectWorld* src_world,
                          const PF_CompositeMode* comp_mode, const PF_MaskWorld* mask_world,
                          A_long dest_x, A_long dest_y, PF_EffectWorld* dst_world);
};

struct PF_SpecVersion {
  A_short major;
  A_short minor;
};

enum PF_InFlags : A_long { PF_InFlag_NONE = 0 };

struct PF_InData {
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  PF_ProgPtr effect_ref;
  PF_Quality quality;
  PF_SpecVersion version;
  A_long serial_num;
  A_long appl_id;  // four-character code of the host application
  A_long num_params;
  A_long reserved;
  A_long what_cpu;
  A_long what_fpu;
  A_long current_time;
  A_long time_step;
  A_long total_time;
  A_long local_time_step;
  A_u_long time_scale;
  PF_Field field;
  PF_Fixed shutter_angle;
  A_long width;
  A_long height;
  PF_Rect extent_hint;
  A_long output_origin_x;
  A_long output_origin_y;
  A_Ratio downsample_x;
  A_Ratio downsample_y;
  A_Ratio pixel_aspect_ratio;
  PF_InFlags in_flags;
  PF_Handle global_data;
  PF_Handle sequence_data;
  PF_Handle frame_data;
  SPBasicSuite* pica_basicP;
  A_long pre_effect_source_origin_x;
  A_long pre_effect_source_origin_y;
  PF_Fixed shutter_phase;
};

struct PF_OutData {
  A_u_long my_version;
  char name[32];
  PF_Handle global_data;
  A_long num_params;
  PF_Handle sequence_data;
  A_long flat_sdata_size;
  PF_Handle frame_data;
  A_long width;
  A_long height;
  A_long origin_h, origin_v;
  A_long out_flags;
  char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
  A_long start_sampL;
  A_long dur_sampL;
  void* dest_snd;
  A_long out_flags2;
};

// ---------------------------------------------------------------------------------------------
// Command-specific extra records.
struct PF_UserChangedParamExtra {
  A_long param_index;
};

enum PF_EventType : A_long {
  PF_Event_NEW_CONTEXT = 0,
  PF_Event_ACTIVATE = 1,
  PF_Event_DO_CLICK = 2,
  PF_Event_DRAG = 3,
  PF_Event_DRAW = 4,
  PF_Event_DEACTIVATE = 5,
  PF_Event_CLOSE_CONTEXT = 6,
  PF_Event_IDLE = 7,
};

enum PF_WindowType : A_long { PF_Window_NONE = -1, PF_Window_COMP = 0, PF_Window_LAYER = 1, PF_Window_EFFECT = 2 };

struct PF_Context {
  A_u_long magic;
  PF_WindowType w_type;
  A_long reserved_flt;
  void* reserved;
};
using PF_ContextH = PF_Context**;

struct PF_DrawEventInfo {
  PF_Rect update_rect;
  A_long depth;
};

struct PF_EventUnion {
  PF_DrawEventInfo draw;
};

struct PF_EventInfo {
  A_long when;
  PF_Rect current_frame;  // the control's frame in the window, in window pixels
  A_long index;           // the parameter the event is for
  A_long area;            // PF_EA_*: which part of the parameter's row
};

constexpr A_long PF_EA_NONE = 0;
constexpr A_long PF_EA_PARAM_TITLE = 1;
constexpr A_long PF_EA_CONTROL = 2;

constexpr A_long PF_EO_NONE = 0;
constexpr A_long PF_EO_HANDLED_EVENT = 1;

struct PF_EventCallbacks;

struct PF_EventExtra {
  PF_ContextH contextH;
  PF_EventType e_type;
  PF_EventUnion u;
  PF_EventInfo effect_win;
  PF_EventCallbacks* cb;
  A_long evt_out_flags;
};

// Smart pre-render and smart render.
using PF_ChannelMask = A_long;
constexpr A_long PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS = 0x1;

struct PF_RenderRequest {
  PF_LRect rect;
  PF_Field field;
  PF_ChannelMask channel_mask;
  A_Boolean preserve_rgb_of_zero_alpha;
  char unused[3];
  A_long reserved[4];
};

struct PF_CheckoutResult {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  A_FpLong par;
  A_long solid;
  A_long reserved_padding;
  A_long ref_width;
  A_long ref_height;
  A_long reserved[6];
};

using PF_DeletePreRenderDataFunc = void (*)(void* pre_render_data);

struct PF_PreRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  const void* gpu_data;
  A_long what_gpu;
  A_u_long device_index;
};

struct PF_PreRenderOutput {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  A_Boolean solid;
  A_Boolean reserved;
  A_short flags;
  void* pre_render_data;
  PF_DeletePreRenderDataFunc delete_pre_render_data_func;
};

struct PF_PreRenderCallbacks {
  // Asks for the pixels of layer parameter index under checkout id checkout_id.
  PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, A_long index, A_long checkout_id,
                           const PF_RenderRequest* req, A_long what_time, A_long time_step,
                           A_u_long time_scale, PF_CheckoutResult* result);
  // Mixes buf into the cache key of this render.
  PF_Err (*GuidMixInPtr)(PF_ProgPtr effect_ref, A_u_long buf_size, const void* buf);
};

struct PF_PreRenderExtra {
  PF_PreRenderInput* input;
  PF_PreRenderOutput* output;
  PF_PreRenderCallbacks* cb;
};

struct PF_SmartRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  void* pre_render_data;
  const void* gpu_data;
  A_long what_gpu;
  A_u_long device_index;
};

struct PF_SmartRenderCallbacks {
  // The pixels of the layer checked out at pre-render under checkout_id; null when none.
  PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels);
  PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id);
  PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_EffectWorld** output);
};

struct PF_SmartRenderExtra {
  PF_SmartRenderInput* input;
  PF_SmartRenderCallbacks* cb;
};

// ---------------------------------------------------------------------------------------------
// The entry point every effect exports.
extern "C" {
using PF_EffectMainFunc = PF_Err (*)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamDef* params[], PF_LayerDef* output, void* extra);
}
