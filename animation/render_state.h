// The record of one smart render: the frame's settings, the host worlds, the character tables of
// the mode, every column's evaluated value and the columns to draw. Smart render creates it
// zeroed, the animation model fills it, the GPU passes read it and write back a few values.
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/aegp_suites.h"
#include "sdk/pf_effect.h"

enum ColumnKind : std::int32_t {
  COLUMN_CHARACTER = 0,
  COLUMN_DIGIT = 1,
  COLUMN_DECIMAL_POINT = 2,
  COLUMN_CUSTOM_SYMBOL = 3,
  COLUMN_SEPARATOR = 4,
};

// One drawn column; the passes place columns one after another, so there is no position.
struct Column {
  double width = 0.0;           // uniform "widthF" (Numbers) / "uvScaleX" (Text, Glyphs)
  std::int32_t kind = COLUMN_CHARACTER;
  double rollOffset = 0.0;      // "uvOffsetY"; 1.0 is one whole strip
  double uStart = 0.0;          // "xOffsetStartF"
  double uEnd = 0.0;            // "xOffsetEndF"
  double uvScaleY = 0.0;        // "uvScaleY" (Numbers)
  double blur = 0.0;            // below 0.01 counts as none when drawn
};

// The evaluated state of one column (Numbers: one digit column) at its own time.
struct ColumnValue {
  double start = 0.0;     // Text, Glyphs: strip position of the earlier key's character; Numbers: its number
  double delta = 0.0;     // signed change to the later key in the same unit
  double progress = 0.0;  // 0 at the earlier key, 1 at the later; eased in Text and Glyphs
  double blur = 0.0;      // signed like delta; 0 in Numbers
};

// One character cell of the texture layer.
struct CharacterCell {
  std::uint16_t code = 0;      // one UTF-16 code unit
  double stripPosition = 0.0;  // cell k of a strip: k steps of characterStep; 0 in `characters`
  double cellV = 0.0;          // top of the cell in the texture layer, in layer heights
  double cellU = 0.0;          // left edge of the cell, in layer widths
};

// One key as read from the host: a text key (marker) or a keyframe of "Number".
struct AnimationKey {
  A_Time time{0, 1};
  // A text key's marker reference while it is read; afterwards its one_d holds the strip position
  // of the column's character. A Number keyframe: the keyframe value times the Number Multiplier.
  AEGP_StreamValue2 value{};
  std::vector<std::uint16_t> text;  // the comment as UTF-16 with its terminating zero; empty for Number
};

struct RenderState {
  std::int16_t bitDepth = 0;
  std::int32_t pixelFormat = 0;
  PF_InData* inData = nullptr;
  PF_OutData* outData = nullptr;
  bool silenceWarnings = false;
  double warningScale = 0.0;
  std::int32_t requiredTextureHeight = 0;
  bool textureCollapsed = false;
  bool noKeys = false;
  bool noCharacters = false;
  std::int32_t view = 0;
  std::int32_t msaaSamples = 0;
  bool repeatEdge = false;
  bool twoPassBlur = false;
  double downsampleX = 0.0;
  double textureWidthScale = 0.0;
  std::vector<Column> columns;
  PF_EffectWorld* output = nullptr;
  PF_EffectWorld* texture = nullptr;
  std::int32_t mode = 0;
  double numberValue = 0.0;
  std::int32_t columnCount = 0;
  std::int32_t digitColumnCount = 0;
  std::int32_t integerColumns = 0;
  std::int32_t decimalColumns = 0;
  std::int32_t decimalSymbol = 0;
  double tracking = 0.0;
  double positionX = 0.0;
  double positionY = 0.0;
  double uniformScale = 0.0;
  double digitHeight = 0.0;
  double widthRatio = 0.0;
  double heightRatio = 0.0;
  double textHeight = 0.0;
  double separatorWidth = 0.0;
  std::int32_t customSymbol = 0;
  bool symbolOnRight = false;
  std::int32_t separatorCount = 0;
  std::int32_t integerSymbol = 0;
  double numberMultiplier = 0.0;
  double blurScale = 0.0;
  double blurStride = 0.0;
  std::int32_t blurSamples = 0;
  double perspective = 0.0;
  double featherRadius = 0.0;
  bool viewFeatherMap = false;
  double backgroundOpacity = 0.0;
  PF_PixelFloat backgroundColor{};
  std::int32_t minimumSpins = 0;
  std::int32_t characterCount = 0;
  double characterStep = 0.0;
  std::int32_t spinDirection = 0;
  bool previewTexture = false;
  double previewOffset = 0.0;
  bool includeNumbers = false;
  bool includeSymbols = false;
  bool includeUppercase = false;
  bool includeLowercase = false;
  bool nothingToRender = false;
  bool ignoreIdenticalKeys = false;
  bool randomizePositions = false;
  bool randomizeEachColumn = false;
  std::int32_t randomSeed = 0;
  std::vector<CharacterCell> characters;
  std::vector<std::vector<CharacterCell>> columnStrips;
  std::int32_t easing = 0;
  std::int32_t easingType = 0;
  double powFactor = 0.0;
  double overshoot = 0.0;
  std::int32_t keyCount = 0;
  std::vector<ColumnValue> columnValues;
  double staggerTime = 0.0;
  std::int32_t orderModifier = 0;
  std::int32_t orderSeed = 0;
  double debugBottom = 0.0;
  double debugLeftPercent = 0.0;
};
