/*
 * Copies the frame's parameters into the render state for its mode. Numbers gets its number,
 * stagger and column layout. Text and Glyphs get stagger, order, spin, randomisation and easing
 * settings, plus one strip of character cells per column that FindCharacterCell later searches.
 * state.mode must be set first, because both the dispatch and the Text check read it.
 */
#include "animation/mode_settings.h"

#include <algorithm>
#include <cmath>

#include "animation/character_tables.h"
#include "animation/param_values.h"
#include "animation/seeded_shuffle.h"
#include "animation/shown_number.h"
#include "host/param_index.h"

namespace {

void PrepareNumbers(A_long timeStep, const PF_ParamDef* p, RenderState& s) {
  // Stagger is negated, so each later column samples earlier in time by timeStep × stagger.
  s.staggerTime = static_cast<double>(timeStep) * ParamNumber(p[PARAM_NUMBER_STAGGER]) * -1.0;
  s.numberMultiplier = ParamNumber(p[PARAM_NUMBER_MULTIPLIER]);
  s.numberValue = RoundToShownDecimals(s.numberMultiplier * ParamNumber(p[PARAM_NUMBER]));
  // Popup values start at 1, so subtracting 2 makes the first two entries 0 or less, and the
  // checks below treat those as no symbol.
  s.integerSymbol = ParamInt(p[PARAM_INTEGER_SYMBOL]) - 2;
  s.decimalSymbol = ParamInt(p[PARAM_DECIMAL_SYMBOL]) - 2;
  s.separatorWidth = ParamNumber(p[PARAM_SEPARATOR_WIDTH]) * 0.01;
  s.integerColumns = ParamInt(p[PARAM_INTEGER_COLUMNS]);
  s.decimalColumns = ParamInt(p[PARAM_DECIMAL_COLUMNS]);
  s.columnCount = s.digitColumnCount = s.integerColumns + s.decimalColumns;
  s.characterCount = 10;
  if (s.decimalSymbol > 0 && s.decimalColumns > 0) s.columnCount += 1;
  if (s.integerSymbol > 0) {
    // There is one separator per full group of three after the first: 4 integer columns give 1, 7
    // give 2, and 0 gives 0 because −1/3 truncates to 0.
    s.separatorCount = (s.integerColumns - 1) / 3;
    s.columnCount += s.separatorCount;
  }
  s.customSymbol = ParamInt(p[PARAM_CUSTOM_SYMBOL]) - 2;
  s.symbolOnRight = ParamInt(p[PARAM_PLACEMENT]) - 1 != 0;
  if (s.customSymbol > 0) s.columnCount += 1;
}

void PrepareCharacters(A_long timeStep, const PF_ParamDef* p, RenderState& s) {
  s.staggerTime = static_cast<double>(timeStep) * ParamNumber(p[PARAM_STAGGER]) * -1.0;
  if (!(s.staggerTime == 0.0)) {
    s.orderModifier = ParamInt(p[PARAM_ORDER_MODIFIER]);
    s.orderSeed = ParamInt(p[PARAM_ORDER_SEED]);
  }
  s.columnCount = ParamInt(p[PARAM_COLUMNS]);
  s.spinDirection = ParamInt(p[PARAM_SPIN_DIRECTION]);
  // The slider keeps Glyphs Total within 1 .. 62; a strip is never empty.
  const int glyphs = std::clamp<A_long>(ParamInt(p[PARAM_GLYPHS_TOTAL]), 1, 62);
  if (ParamOn(p[PARAM_FORCE_MINIMUM_SPINS])) {
    s.minimumSpins = ParamInt(p[PARAM_MINIMUM_SPINS]);
    if (s.minimumSpins != 0) s.ignoreIdenticalKeys = ParamOn(p[PARAM_IGNORE_IDENTICAL_KEYS]);
  }
  s.randomizePositions = ParamOn(p[PARAM_RANDOMIZE_POSITIONS]);
  if (s.randomizePositions) s.randomizeEachColumn = ParamOn(p[PARAM_RANDOMIZE_EACH_COLUMN]);
  s.randomSeed = ParamInt(p[PARAM_RANDOM_SEED]);
  s.includeNumbers = ParamOn(p[PARAM_INCLUDE_NUMBERS]);
  s.includeSymbols = ParamOn(p[PARAM_INCLUDE_SYMBOLS]);
  s.includeUppercase = ParamOn(p[PARAM_INCLUDE_UPPERCASE]);
  s.includeLowercase = ParamOn(p[PARAM_INCLUDE_LOWERCASE]);
  s.previewTexture = ParamOn(p[PARAM_PREVIEW_TEXTURE]);
  s.previewOffset = ParamNumber(p[PARAM_PREVIEW_OFFSET]) * 0.01;

  // Text with no set included stops here, leaving empty strips and no easing settings. Glyphs
  // ignores the include checkboxes.
  if (s.mode == MODE_TEXT && !s.includeNumbers && !s.includeSymbols && !s.includeUppercase && !s.includeLowercase) {
    s.nothingToRender = true;
    s.noCharacters = true;
    return;
  }
  s.easing = ParamInt(p[PARAM_EASING]);
  s.easingType = ParamInt(p[PARAM_EASING_TYPE]);
  s.powFactor = ParamNumber(p[PARAM_POW_FACTOR]);
  s.overshoot = ParamNumber(p[PARAM_OVERSHOOT]);

  s.characters = s.mode == MODE_GLYPHS
                     ? GlyphCharacters(glyphs)
                     : TextCharacters({s.includeNumbers, s.includeSymbols, s.includeUppercase, s.includeLowercase});
  s.characterCount = static_cast<std::int32_t>(s.characters.size());
  // characterCount is at least 1 here because every Text set is non-empty and glyphs is clamped,
  // so the step is finite: 10 glyphs give 0.1.
  s.characterStep = 1.0 / s.characterCount;

  const std::int32_t columns = std::max<std::int32_t>(s.columnCount, 0);
  s.columnStrips.assign(static_cast<size_t>(columns), s.characters);
  for (std::int32_t c = 0; c < columns; ++c) {
    std::vector<CharacterCell>& strip = s.columnStrips[static_cast<size_t>(c)];
    if (s.randomizePositions) {
      // Without Randomize Each Column every column shuffles with the same seed; with it, column c
      // adds c to the seed.
      const std::uint32_t seed = static_cast<std::uint32_t>(s.randomSeed) +
                                 (s.randomizeEachColumn ? static_cast<std::uint32_t>(c) : 0u);
      SeededShuffle(strip, seed);
    }
    // Positions are assigned after the shuffle, so they follow the shuffled order while cellU and
    // cellV still point at each character's texture cell. They are summed step by step rather than
    // computed as k × characterStep.
    double position = 0.0;
    for (CharacterCell& cell : strip) {
      cell.stripPosition = position;
      position += s.characterStep;
    }
  }
}

}  // namespace

A_Err PrepareModeSettings(A_long timeStep, const PF_ParamDef* params, RenderState& state) {
  if (state.mode == MODE_NUMBERS)
    PrepareNumbers(timeStep, params, state);
  else
    PrepareCharacters(timeStep, params, state);
  return A_Err_NONE;
}

void FindCharacterCell(const RenderState& state, CharacterCell& probe, std::int32_t column) {
  if (column < 0 || static_cast<size_t>(column) >= state.columnStrips.size()) return;
  const std::vector<CharacterCell>& strip = state.columnStrips[static_cast<size_t>(column)];
  // The search never looks past characterCount cells, and when a code appears twice it takes the
  // first match.
  const size_t count = std::min(strip.size(), static_cast<size_t>(std::max(state.characterCount, 0)));
  for (size_t i = 0; i < count; ++i)
    if (strip[i].code == probe.code) {
      probe.stripPosition = strip[i].stripPosition;
      return;
    }
  // A strip without the space, such as Numbers alone in Text, leaves the probe as a space at its
  // old position.
  probe.code = u' ';
  for (size_t i = 0; i < count; ++i)
    if (strip[i].code == u' ') {
      probe.stripPosition = strip[i].stripPosition;
      return;
    }
}
