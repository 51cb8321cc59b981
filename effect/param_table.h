// The effect's parameters as data: one row per declared parameter, in declaration order.
#pragma once

#include <array>
#include <cstddef>

#include "host/param_index.h"
#include "sdk/pf_effect.h"

enum ParamRowFlag : unsigned {
  PARAM_ROW_CANNOT_TIME_VARY = 1u << 0,
  PARAM_ROW_START_COLLAPSED = 1u << 1,
  PARAM_ROW_SUPERVISE = 1u << 2,
  PARAM_ROW_SKIP_REVEAL = 1u << 3,
  PARAM_ROW_DISABLED = 1u << 4,  // a user-interface flag, not a parameter flag
};

struct ParamRow {
  ParamIndex index;
  A_long diskId;
  PF_ParamType kind;
  const char* name;  // null: built at set-up (the product page button's versioned name)
  unsigned flags;    // ParamRowFlag bits
  double dflt;
  float validMin, validMax;
  float sliderMin, sliderMax;
  short precision;
  bool percent;
  const char* text;  // popup items, checkbox label or button text; null for the GPU popups
};

// Rows 1 .. 150; kParamRows[i].index == i + 1.
extern const std::array<ParamRow, PARAM_COUNT - 1> kParamRows;

