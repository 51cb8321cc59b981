// The Drawbot drawing suites: a custom control draws into the host's surface through them.
// References are opaque; objects a supplier makes are given back with ReleaseObject.
#pragma once

#include "a_types.h"
#include "pf_suites.h"

using DRAWBOT_ObjectRef = struct _DRAWBOT_Object*;
using DRAWBOT_SupplierRef = struct _DRAWBOT_Supplier*;
using DRAWBOT_SurfaceRef = struct _DRAWBOT_Surface*;
using DRAWBOT_ImageRef = struct _DRAWBOT_Image*;
using DRAWBOT_PathRef = struct _DRAWBOT_Path*;

using DRAWBOT_PixelLayout = A_long;
constexpr DRAWBOT_PixelLayout kDRAWBOT_PixelLayout_24RGB = 0;
constexpr DRAWBOT_PixelLayout kDRAWBOT_PixelLayout_24BGR = 1;
constexpr DRAWBOT_PixelLayout kDRAWBOT_PixelLayout_32RGB = 2;
constexpr DRAWBOT_PixelLayout kDRAWBOT_PixelLayout_32BGR = 3;
constexpr DRAWBOT_PixelLayout kDRAWBOT_PixelLayout_32ARGB_Straight = 4;
constexpr DRAWBOT_PixelLayout kDRAWBOT_PixelLayout_32ARGB_Premul = 5;
constexpr DRAWBOT_PixelLayout kDRAWBOT_PixelLayout_32BGRA_Straight = 6;
constexpr DRAWBOT_PixelLayout kDRAWBOT_PixelLayout_32BGRA_Premul = 7;

struct DRAWBOT_PointF32 {
  float x, y;
};

// A 2D affine transform as rows: a point (x, y) maps to
// (x m[0][0] + y m[1][0] + m[2][0], x m[0][1] + y m[1][1] + m[2][1]); m[2][2] is not used.
struct DRAWBOT_MatrixF32 {
  float mat[3][3];
};

struct DRAWBOT_DrawSuite1 {
  static constexpr const char* kName = "DRAWBOT Draw Suite";
  static constexpr A_long kVersion = 1;
  A_Err (*GetSupplier)(DRAWBOT_DrawRef draw, DRAWBOT_SupplierRef* supplier);
  A_Err (*GetSurface)(DRAWBOT_DrawRef draw, DRAWBOT_SurfaceRef* surface);
};

struct DRAWBOT_SupplierSuite1 {
  static constexpr const char* kName = "DRAWBOT Supplier Suite";
  static constexpr A_long kVersion = 1;
  // An image over the caller's pixels, which must stay valid until the image is released.
  A_Err (*NewImageFromBuffer)(DRAWBOT_SupplierRef supplier, int width, int height, int row_bytes,
                              DRAWBOT_PixelLayout layout, const void* data, DRAWBOT_ImageRef* image);
  A_Err (*ReleaseObject)(DRAWBOT_ObjectRef object);
};

struct DRAWBOT_SurfaceSuite2 {
  static constexpr const char* kName = "DRAWBOT Surface Suite";
  static constexpr A_long kVersion = 2;
  // Multiplies the surface's current transform by matrix (applied to what is drawn next).
  A_Err (*Transform)(DRAWBOT_SurfaceRef surface, const DRAWBOT_MatrixF32* matrix);
  // Draws the image with its top-left corner at origin (in the transformed space).
  A_Err (*DrawImage)(DRAWBOT_SurfaceRef surface, DRAWBOT_ImageRef image, const DRAWBOT_PointF32* origin,
                     float alpha);
};

struct DRAWBOT_PathSuite1 {
  static constexpr const char* kName = "DRAWBOT Path Suite";
  static constexpr A_long kVersion = 1;
  A_Err (*MoveTo)(DRAWBOT_PathRef path, float x, float y);
  A_Err (*LineTo)(DRAWBOT_PathRef path, float x, float y);
  A_Err (*Close)(DRAWBOT_PathRef path);
};
