// Mode settings and character tables: column counts, the Text sets and glyphs, the shuffled
// strips and the lookup of a key's character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "animation/character_tables.h"
#include "animation/seeded_shuffle.h"
#include "animation_fixture.h"

namespace {

class ModeSettings : public AnimationFixture {
 protected:
  // The four Text character sets, on or off.
  void IncludeSets(bool numbers, bool symbols, bool uppercase, bool lowercase) {
    // All four flags are set on each call, so a set switched on by an earlier case cannot leak
    // into the next strip.
    Set(PARAM_INCLUDE_NUMBERS, numbers);
    Set(PARAM_INCLUDE_SYMBOLS, symbols);
    Set(PARAM_INCLUDE_UPPERCASE, uppercase);
    Set(PARAM_INCLUDE_LOWERCASE, lowercase);
  }
};

std::u16string Codes(const std::vector<CharacterCell>& cells) {
  std::u16string s;
  // Each cell becomes its UTF-16 code, so a whole strip compares in one EXPECT_EQ and prints
  // readably on failure.
  for (const CharacterCell& c : cells) s += static_cast<char16_t>(c.code);
  return s;
}

// Expected columns are digits, plus separators, plus one decimal point when there are decimals and
// a decimal symbol, plus one custom symbol column unless it is none. Separators number (integer
// columns − 1) / 3 when an integer symbol is set. For example 100 + 5 digits, 33 separators, a
// point and a blank symbol give 140. The 4 + 2 percent case gets no point column because it has no
// decimal symbol.
TEST_F(ModeSettings, NumbersColumnCounts) {
  struct Case {
    int integerColumns, decimalColumns, integerSymbol, decimalSymbol, customSymbol;
    int separators, columns;
  } cases[] = {
      {7, 2, SEPARATOR_COMMA, SEPARATOR_FULL_STOP, SYMBOL_DOLLARS, 2, 13},
      {3, 0, SEPARATOR_NONE, SEPARATOR_COMMA, SYMBOL_NONE, 0, 3},  // a decimal symbol without decimals
      {1, 0, SEPARATOR_COMMA, SEPARATOR_NONE, SYMBOL_NONE, 0, 1},
      {3, 0, SEPARATOR_COMMA, SEPARATOR_NONE, SYMBOL_NONE, 0, 3},
      {4, 0, SEPARATOR_COMMA, SEPARATOR_NONE, SYMBOL_NONE, 1, 5},
      {6, 0, SEPARATOR_FULL_STOP, SEPARATOR_NONE, SYMBOL_NONE, 1, 7},
      {100, 5, SEPARATOR_COMMA, SEPARATOR_COMMA, SYMBOL_BLANK, 33, 140},
      {4, 2, SEPARATOR_NONE, SEPARATOR_NONE, SYMBOL_PERCENT, 0, 7},
  };
  for (const Case& c : cases) {
    Set(PARAM_INTEGER_COLUMNS, c.integerColumns);
    Set(PARAM_DECIMAL_COLUMNS, c.decimalColumns);
    Set(PARAM_INTEGER_SYMBOL, c.integerSymbol);
    Set(PARAM_DECIMAL_SYMBOL, c.decimalSymbol);
    Set(PARAM_CUSTOM_SYMBOL, c.customSymbol);
    const RenderState s = Layout(MODE_NUMBERS);
    const std::string label = std::to_string(c.integerColumns) + "+" + std::to_string(c.decimalColumns);
    EXPECT_EQ(s.separatorCount, c.separators) << label;
    EXPECT_EQ(s.columnCount, c.columns) << label;
    // digitColumnCount leaves out separators, the point and the symbol; every case expects the ten
    // digit cells.
    EXPECT_EQ(s.digitColumnCount, c.integerColumns + c.decimalColumns) << label;
    EXPECT_EQ(s.characterCount, 10) << label;
  }
}

// The multiplier scales the number before the comparison: 2.5 × 4 gives 10. Halves go away from
// zero, so ±0.000005 become ±0.00001.
TEST_F(ModeSettings, NumberValueIsRoundedToFiveDecimalsHalvesAway) {
  const struct {
    double number, multiplier, value;
  } cases[] = {{1.234567, 1, 1.23457},
               {-0.000005, 1, -0.00001},
               {0.000005, 1, 0.00001},
               {2.5, 4, 10.0},
               // Past 2^53 in 10^-5 units the rounding must not move the value by a unit of its own.
               {81142252213.95389, 1, 81142252213.95389},
               {1e12, 1e6, 1e18},
               {-1e12, 1e6, -1e18},
               {987654321012.3456, 1e6, 987654321012345600.0}};
  for (const auto& c : cases) {
    Set(PARAM_NUMBER, c.number);
    Set(PARAM_NUMBER_MULTIPLIER, c.multiplier);
    // The values are compared exactly, so each expected literal must be the very double the
    // rounding produces.
    EXPECT_EQ(Layout(MODE_NUMBERS).numberValue, c.value) << c.number;
  }
}

// Strips run numbers, symbols, uppercase, lowercase. Uppercase ends in its own space. Lowercase
// gets a trailing space only when it is the only set that could bring one.
TEST_F(ModeSettings, TextSetsInStripOrder) {
  const std::u16string symbols = u".,: -$¢€¥%`~!@#?^&*()/_=+[{]};‘“’”'\"<>";
  const std::u16string upper = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
  const std::u16string lower = u"abcdefghijklmnopqrstuvwxyz";
  const struct {
    bool numbers, symbols, uppercase, lowercase;
    std::u16string strip;
  } cases[] = {
      {false, false, true, false, upper},
      {false, false, false, true, lower + u" "},
      {false, false, true, true, upper + lower},
      {false, true, true, false, symbols + upper},
      {true, true, true, true, u"0123456789" + symbols + upper + lower},
  };
  for (const auto& c : cases) {
    IncludeSets(c.numbers, c.symbols, c.uppercase, c.lowercase);
    const RenderState s = Layout(MODE_TEXT);
    EXPECT_EQ(Codes(s.characters), c.strip);
    EXPECT_EQ(s.characterCount, static_cast<int>(c.strip.size()));
    // The cells are spread evenly over one turn of the strip: 27 uppercase cells give a step of
    // 1/27.
    EXPECT_DOUBLE_EQ(s.characterStep, 1.0 / c.strip.size());
    ASSERT_EQ(s.columnStrips.size(), static_cast<size_t>(s.columnCount));
    // With the fixture's settings every column strip is the ordered strip, one strip per column.
    for (const auto& strip : s.columnStrips) EXPECT_EQ(Codes(strip), c.strip);
  }
  // The 38 symbols and 27 uppercase cells add up to the 65 that the next test expects for symbols
  // plus uppercase.
  EXPECT_EQ(symbols.size() + upper.size(), 65u);
}

TEST_F(ModeSettings, EveryCombinationOfSetsHasItsCellAndSpaceCount) {
  // Numbers 10 cells, no space; Symbols 38 with a space; Uppercase 27 with a space; Lowercase 26,
  // plus a space of its own only when neither Uppercase nor Symbols brings one.
  const struct {
    bool numbers, symbols, uppercase, lowercase;
    int cells, spaces;
  } cases[] = {
      {false, false, false, false, 0, 0},  {true, false, false, false, 10, 0},
      {false, true, false, false, 38, 1},  {false, false, true, false, 27, 1},
      {false, false, false, true, 27, 1},  {true, true, false, false, 48, 1},
      {true, false, true, false, 37, 1},   {true, false, false, true, 37, 1},
      {false, true, true, false, 65, 2},   {false, true, false, true, 64, 1},
      {false, false, true, true, 53, 1},   {true, true, true, false, 75, 2},
      {true, true, false, true, 74, 1},    {true, false, true, true, 63, 1},
      {false, true, true, true, 91, 2},    {true, true, true, true, 101, 2},
  };
  for (const auto& c : cases) {
    IncludeSets(c.numbers, c.symbols, c.uppercase, c.lowercase);
    const RenderState s = Layout(MODE_TEXT);
    const std::string label = std::string("numbers ") + (c.numbers ? "on" : "off") + ", symbols " +
                              (c.symbols ? "on" : "off") + ", uppercase " + (c.uppercase ? "on" : "off") +
                              ", lowercase " + (c.lowercase ? "on" : "off");
    EXPECT_EQ(s.characters.size(), static_cast<size_t>(c.cells)) << label;
    EXPECT_EQ(s.characterCount, c.cells) << label;
    const auto spaces = [](const std::vector<CharacterCell>& cells) {
      return std::count_if(cells.begin(), cells.end(), [](const CharacterCell& cell) { return cell.code == u' '; });
    };
    // Two spaces appear only when Symbols and Uppercase are both on, since each brings one. All
    // four sets give 10 + 38 + 27 + 26 = 101 cells with 2 spaces. Each column strip must keep the
    // same number of spaces.
    EXPECT_EQ(spaces(s.characters), c.spaces) << label;
    for (const auto& strip : s.columnStrips) EXPECT_EQ(spaces(strip), c.spaces) << label;
  }
}

TEST_F(ModeSettings, CellsSitInTheirGridPlaces) {
  for (int set : {PARAM_INCLUDE_NUMBERS, PARAM_INCLUDE_SYMBOLS, PARAM_INCLUDE_UPPERCASE, PARAM_INCLUDE_LOWERCASE})
    Set(set, 1);
  // The cells sit on a 10 × 10 texture grid, with cellU and cellV equal to column and row × 0.1;
  // '€' at column 1, row 7 is at (0.1, 0.7). TextGridCode must agree with where Layout puts each
  // code.
  const RenderState s = Layout(MODE_TEXT);
  const struct {
    char16_t code;
    int column, row;
  } cells[] = {{u'0', 0, 0}, {u'7', 0, 7}, {u' ', 1, 3}, {u'€', 1, 7}, {u'`', 7, 2},
               {u'>', 9, 9}, {u'A', 2, 0}, {u'Z', 4, 5}, {u'a', 4, 6}, {u'z', 7, 1}};
  for (const auto& c : cells) {
    EXPECT_EQ(TextGridCode(c.column, c.row), c.code);
    auto it = std::find_if(s.characters.begin(), s.characters.end(),
                           [&](const CharacterCell& cell) { return cell.code == c.code; });
    ASSERT_NE(it, s.characters.end());
    // A tolerance of 1e-15 allows only for the rounding of k × 0.1 in doubles.
    EXPECT_NEAR(it->cellU, c.column * 0.1, 1e-15) << c.column;
    EXPECT_NEAR(it->cellV, c.row * 0.1, 1e-15) << c.row;
    EXPECT_EQ(it->stripPosition, 0.0);
  }
}

TEST_F(ModeSettings, KeyCharacterLookupFallsBackToTheFirstSpace) {
  Set(PARAM_INCLUDE_SYMBOLS, 1);
  Set(PARAM_INCLUDE_UPPERCASE, 1);
  Set(PARAM_INCLUDE_LOWERCASE, 0);
  const RenderState s = Layout(MODE_TEXT);
  const double step = s.characterStep;
  const struct {
    char16_t code, found;
    double position;
  } probes[] = {{u'B', u'B', 38 + 1}, {u'-', u'-', 4}, {u' ', u' ', 3}, {u'q', u' ', 3}, {u'é', u' ', 3}};
  for (const auto& p : probes) {
    CharacterCell probe;
    probe.code = p.code;
    // The third argument picks the column whose strip is searched.
    FindCharacterCell(s, probe, 0);
    EXPECT_EQ(probe.code, p.found);
    EXPECT_NEAR(probe.stripPosition, p.position * step, 1e-12);
  }
}

TEST_F(ModeSettings, GlyphsTakeTheFirstCharactersInOneColumn) {
  Set(PARAM_GLYPHS_TOTAL, 12);
  const RenderState s = Layout(MODE_GLYPHS);
  EXPECT_EQ(Codes(s.characters), u"0123456789AB");
  for (size_t k = 0; k < s.characters.size(); ++k) {
    EXPECT_EQ(s.characters[k].cellU, 0.0);
    // Glyph cells share U 0 and split V evenly by the count, so cell 11 sits at V 11/12.
    EXPECT_DOUBLE_EQ(s.characters[k].cellV, k * (1.0 / 12));
  }
  // "Z" is not there and the glyphs have no space: the probe keeps its position.
  CharacterCell probe;
  probe.code = u'Z';
  probe.stripPosition = 0.25;
  FindCharacterCell(s, probe, 1);
  EXPECT_EQ(probe.code, u' ');
  EXPECT_EQ(probe.stripPosition, 0.25);
}

TEST_F(ModeSettings, GlyphsStopAtTheSixtyTwoTheTextureHolds) {
  Set(PARAM_GLYPHS_TOTAL, 80);  // past the slider, as a stored value may be
  const RenderState s = Layout(MODE_GLYPHS);
  // The glyphs are 10 digits plus 26 uppercase and 26 lowercase letters, so the last four are w x
  // y z at 58 to 61 and the last cell's V is 61/62.
  ASSERT_EQ(s.characterCount, 62);
  EXPECT_DOUBLE_EQ(s.characterStep, 1.0 / 62);
  EXPECT_EQ(Codes(s.characters).substr(58), u"wxyz");
  EXPECT_DOUBLE_EQ(s.characters.back().cellV, 61.0 / 62);
}

TEST_F(ModeSettings, TextWithoutCharactersRendersNothingAndLooksNothingUp) {
  for (int set : {PARAM_INCLUDE_NUMBERS, PARAM_INCLUDE_SYMBOLS, PARAM_INCLUDE_UPPERCASE, PARAM_INCLUDE_LOWERCASE})
    Set(set, 0);
  Set(PARAM_EASING, EASING_BACK);
  const RenderState s = Layout(MODE_TEXT);
  EXPECT_TRUE(s.nothingToRender);
  EXPECT_TRUE(s.noCharacters);
  EXPECT_TRUE(s.characters.empty());
  EXPECT_TRUE(s.columnStrips.empty());
  // The easing set to Back is expected to read 0 once there are no characters to draw.
  EXPECT_EQ(s.easing, 0);
  CharacterCell probe;
  probe.code = u'A';
  FindCharacterCell(s, probe, 0);  // no strip for the column: the probe is left alone
  EXPECT_EQ(probe.code, u'A');
  EXPECT_EQ(probe.stripPosition, 0.0);
}

TEST_F(ModeSettings, RandomizedStripsFollowTheSeed) {
  Set(PARAM_INCLUDE_NUMBERS, 1);
  Set(PARAM_INCLUDE_UPPERCASE, 0);
  Set(PARAM_INCLUDE_LOWERCASE, 0);
  Set(PARAM_RANDOMIZE_POSITIONS, 1);
  Set(PARAM_RANDOM_SEED, 42);
  Set(PARAM_COLUMNS, 3);
  Set(PARAM_RANDOMIZE_EACH_COLUMN, 0);
  const RenderState same = Layout(MODE_TEXT);
  std::vector<CharacterCell> expected = same.characters;
  // Shuffling a copy of the ordered cells with the same seed reproduces what Layout gives each
  // column when columns share one shuffle.
  SeededShuffle(expected, 42);
  for (const auto& strip : same.columnStrips) {
    EXPECT_EQ(Codes(strip), Codes(expected));
    // Positions follow the shuffled order: the k-th cell on a strip sits at k × step, whichever
    // cell it is.
    for (size_t k = 0; k < strip.size(); ++k) EXPECT_NEAR(strip[k].stripPosition, k * same.characterStep, 1e-12);
  }
  // The seed must really move cells; otherwise the comparisons above would also pass with no
  // shuffle at all.
  EXPECT_NE(Codes(expected), Codes(same.characters));

  Set(PARAM_RANDOMIZE_EACH_COLUMN, 1);
  const RenderState each = Layout(MODE_TEXT);
  EXPECT_TRUE(each.randomizeEachColumn);
  for (int c = 0; c < 3; ++c) {
    std::vector<CharacterCell> column = each.characters;
    // Column c is shuffled with seed 42 + c, so neighbouring columns get different orders.
    SeededShuffle(column, 42u + static_cast<unsigned>(c));
    EXPECT_EQ(Codes(each.columnStrips[static_cast<size_t>(c)]), Codes(column)) << c;
  }
  EXPECT_NE(Codes(each.columnStrips[0]), Codes(each.columnStrips[1]));

  // "Randomize Each Column" counts only with randomized positions.
  Set(PARAM_RANDOMIZE_POSITIONS, 0);
  const RenderState plain = Layout(MODE_TEXT);
  EXPECT_FALSE(plain.randomizeEachColumn);
  // With positions not randomized, even the last column is back in plain order.
  EXPECT_EQ(Codes(plain.columnStrips[2]), u"0123456789");
}

TEST_F(ModeSettings, SettingsKeptOnlyWhenTheyApply) {
  const struct {
    double stagger;
    bool forceSpins;
    int minimumSpins;
    int order, seed, spins;
    bool ignore;
  } cases[] = {
      {0.0, false, 3, 0, 0, 0, false},
      {2.0, false, 3, ORDER_RANDOM, 77, 0, false},
      {2.0, true, 3, ORDER_RANDOM, 77, 3, true},
  };
  // Each case sets the same order, seed and ignore flag; only stagger and forced spins vary. The
  // cases expect order and seed only with a non-zero stagger, and minimum spins and ignoring
  // identical keys only with forced spins. staggerTime is −100 × stagger, so 2 gives −200.
  for (const auto& c : cases) {
    Set(PARAM_STAGGER, c.stagger);
    Set(PARAM_ORDER_MODIFIER, ORDER_RANDOM);
    Set(PARAM_ORDER_SEED, 77);
    Set(PARAM_FORCE_MINIMUM_SPINS, c.forceSpins);
    Set(PARAM_MINIMUM_SPINS, c.minimumSpins);
    Set(PARAM_IGNORE_IDENTICAL_KEYS, 1);
    const RenderState s = Layout(MODE_TEXT);
    EXPECT_DOUBLE_EQ(s.staggerTime, -100.0 * c.stagger);
    EXPECT_EQ(s.orderModifier, c.order);
    EXPECT_EQ(s.orderSeed, c.seed);
    EXPECT_EQ(s.minimumSpins, c.spins);
    EXPECT_EQ(s.ignoreIdenticalKeys, c.ignore);
  }
}

TEST(SeededShuffle, SameSeedSameOrderOnEveryMachine) {
  // The first output of mt19937 with its default seed 5489 is 3499211612, an even number: Draw(2)
  // gives 0 and the two entries swap.
  std::vector<int> two{0, 1};
  SeededShuffle(two, 5489u);
  EXPECT_EQ(two, (std::vector<int>{1, 0}));

  std::vector<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  SeededShuffle(ten, 9999u);
  // Worked out by hand from a separate implementation of the generator and the drawing rule.
  EXPECT_EQ(ten, (std::vector<int>{6, 5, 9, 0, 2, 4, 7, 8, 1, 3}));
}

TEST(SeededShuffle, ARejectedDrawIsDrawnAgain) {
  // Seed 636511 draws 4294967222 for entry 97: in the incomplete top block of 98, so it is drawn
  // again. Worked out with a separate generator and the drawing rule.
  std::vector<int> items(100);
  for (int k = 0; k < 100; ++k) items[static_cast<size_t>(k)] = k;
  SeededShuffle(items, 636511u);
  EXPECT_EQ(items, (std::vector<int>{
      52, 34, 71, 92, 67, 99, 8, 91, 64, 82, 88, 42, 53, 1, 70, 96, 19, 25, 27, 56, 58, 65, 46, 45, 97, 22,
      33, 78, 85, 83, 11, 4, 48, 77, 61, 55, 2, 28, 98, 24, 81, 29, 6, 14, 32, 57, 0, 63, 87, 51, 7, 59, 62,
      31, 23, 39, 43, 90, 40, 20, 30, 3, 73, 86, 13, 49, 17, 38, 66, 5, 16, 60, 9, 94, 36, 79, 37, 26, 50, 10,
      15, 47, 54, 18, 93, 84, 44, 69, 21, 89, 68, 74, 76, 80, 12, 95, 41, 72, 35, 75}));
}

TEST(SeededShuffle, DrawRejectsTheIncompleteTopBlock) {
  // For m = 3 the outputs from 4294967295 − (4294967295 mod 3) = 4294967295 on are rejected; no
  // output of a real generator lands there, so the draw is r mod 3 of the first output.
  std::mt19937 g(1u), ref(1u);
  // Both generators start from seed 1 and move on one output per draw. DrawBelow must therefore
  // use exactly one output whenever nothing is rejected, up to m = 4294967295.
  for (std::uint32_t m : {2u, 3u, 10u, 1000u, 4294967295u}) EXPECT_EQ(DrawBelow(g, m), ref() % m) << m;
  // For m = 1 the only possible draw is 0.
  EXPECT_EQ(DrawBelow(g, 1), 0u);
}

}  // namespace
