// The PF suites: tables of functions acquired by name and version through the basic suite.
// Each table type carries its name (kName) and version (kVersion); a family served at several
// versions keeps one layout, one type per version.
#pragma once

#include "a_types.h"
#include "pf_effect.h"

using DRAWBOT_DrawRef = struct _DRAWBOT_DrawRef*;

constexpr const char kPFHandleSuite[] = "PF Handle Suite";
constexpr const char kPFANSISuite[] = "PF ANSI Suite";
constexpr const char kPFWorldSuite[] = "PF World Suite";
constexpr const char kPFWorldTransformSuite[] = "PF World Transform Suite";
constexpr const char kPFColorParamSuite[] = "PF ColorParamSuite";
constexpr const char kPFParamUtilsSuite[] = "PF Param Utils Suite";
constexpr const char kPFEffectCustomUISuite[] = "PF Effect Custom UI Suite";

struct PF_HandleSuite1 {
  static constexpr const char* kName = kPFHandleSuite;
  static constexpr A_long kVersion = 2;
  // A new handle of size bytes, or null.
  PF_Handle (*host_new_handle)(A_u_longlong size);
  // The handle's memory, or null; locks nest.
  void* (*host_lock_handle)(PF_Handle h);
  void (*host_unlock_handle)(PF_Handle h);
  void (*host_dispose_handle)(PF_Handle h);
  A_u_longlong (*host_get_handle_size)(PF_Handle h);
  PF_Err (*host_resize_handle)(A_u_longlong new_size, PF_Handle* h);
};
using PF_HandleSuite = PF_HandleSuite1;

struct PF_ANSISuite1 {
  static constexpr const char* kName = kPFANSISuite;
  static constexpr A_long kVersion = 1;
  // printf-style formatting into buffer; returns the number of characters written.
  A_long (*sprintf)(char* buffer, const char* format, ...);
  char* (*strcpy)(char* dst, const char* src);
};

struct PF_WorldSuite2 {
  static constexpr const char* kName = kPFWorldSuite;
  static constexpr A_long kVersion = 2;
  // A new world of the given size and format; cleared to transparent black when clear_pix.
  PF_Err (*PF_NewWorld)(PF_ProgPtr effect_ref, A_long width, A_long height, A_Boolean clear_pix,
                        PF_PixelFormat pixel_format, PF_EffectWorld* world);
  PF_Err (*PF_DisposeWorld)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
  PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* world, PF_PixelFormat* pixel_format);
};

struct PF_ColorParamSuite1 {
  static constexpr const char* kName = kPFColorParamSuite;
  static constexpr A_long kVersion = 1;
  // The colour parameter's value as floating-point channels in 0 .. 1.
  PF_Err (*PF_GetFloatingPointColorFromColorDef)(PF_ProgPtr effect_ref, const PF_ParamDef* color_def,
                                                 PF_PixelFloat* float_color);
};

struct PF_ParamUtilsSuite3 {
  static constexpr const char* kName = kPFParamUtilsSuite;
  static constexpr A_long kVersion = 3;
  // Changes how the parameter at index is shown (name, ui_flags, flags of def).
  PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, A_long param_index, const PF_ParamDef* def);
};

struct PF_EffectCustomUISuite1 {
  static constexpr const char* kName = kPFEffectCustomUISuite;
  static constexpr A_long kVersion = 1;
  // The drawing reference of a draw event's context.
  PF_Err (*PF_GetDrawingReference)(const PF_ContextH context, DRAWBOT_DrawRef* reference);
};

struct PF_WorldTransformSuite1 {
  static constexpr const char* kName = kPFWorldTransformSuite;
  static constexpr A_long kVersion = 1;
  // Composites src_rect of src_world onto dst_world at (dest_x, dest_y) with comp_mode; the mask
  // world may be null.
  PF_Err (*transfer_rect)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags m_flags, PF_Field field,
                          const PF_Rect* src_rect, const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                          const PF_MaskWorld* mask_world, A_long dest_x, A_long dest_y, PF_EffectWorld* dst_world);
};
