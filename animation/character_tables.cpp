/*
 * Maps characters to cells of a 10 × 10 texture grid and lists the cells each mode draws. GridCell
 * reads a code unit from kTextGrid by [column][row] and places the cell at tenths of the layer.
 * AppendRows adds a run from one column, and TextCharacters joins the runs of the chosen sets in a
 * fixed order. GlyphCharacters instead spaces up to 62 fixed glyphs down a single column.
 */
#include "animation/character_tables.h"

namespace {

// Filled column by column, row 0 at the top.
constexpr std::uint16_t kTextGrid[10][10] = {
    {0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039},
    {0x002E, 0x002C, 0x003A, 0x0020, 0x002D, 0x0024, 0x00A2, 0x20AC, 0x00A5, 0x0025},
    {0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A},
    {0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054},
    {0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x0061, 0x0062, 0x0063, 0x0064},
    {0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E},
    {0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078},
    {0x0079, 0x007A, 0x0060, 0x007E, 0x0021, 0x0040, 0x0023, 0x003F, 0x005E, 0x0026},
    {0x002A, 0x0028, 0x0029, 0x002F, 0x005F, 0x003D, 0x002B, 0x005B, 0x007B, 0x005D},
    {0x007D, 0x003B, 0x2018, 0x201C, 0x2019, 0x201D, 0x0027, 0x0022, 0x003C, 0x003E},
};

// The doubles nearest to 0.0, 0.1, …, 0.9.
constexpr double kTenths[10] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};

// Both indices must lie in 0 .. 9: column 3, row 4 gives cellU 0.3 and cellV 0.4.
CharacterCell GridCell(int column, int row) {
  CharacterCell cell;
  cell.code = kTextGrid[column][row];
  cell.cellU = kTenths[column];
  cell.cellV = kTenths[row];
  return cell;
}

// Appends the cells of one grid column, rows first .. last.
void AppendRows(std::vector<CharacterCell>& cells, int column, int first, int last) {
  for (int row = first; row <= last; ++row) cells.push_back(GridCell(column, row));
}

constexpr int kSpaceColumn = 1, kSpaceRow = 3;

}  // namespace

std::uint16_t TextGridCode(int column, int row) { return kTextGrid[column][row]; }

std::vector<CharacterCell> TextCharacters(const TextSets& sets) {
  std::vector<CharacterCell> cells;
  if (sets.numbers)
    for (int row = 0; row < 10; ++row) {
      CharacterCell cell = GridCell(0, row);
      // Computed as row × 0.1 rather than read from kTenths, so some rows differ in the last bit:
      // 3 × 0.1 gives 0.30000000000000004.
      cell.cellV = row * 0.1;
      cells.push_back(cell);
    }
  if (sets.symbols) {
    // Symbols adds 38 cells, and they include the kSpaceColumn, kSpaceRow cell in column 1.
    AppendRows(cells, 1, 0, 9);
    AppendRows(cells, 7, 2, 9);
    AppendRows(cells, 8, 0, 9);
    AppendRows(cells, 9, 0, 9);
  }
  if (sets.uppercase) {
    AppendRows(cells, 2, 0, 9);
    AppendRows(cells, 3, 0, 9);
    AppendRows(cells, 4, 0, 5);
    // With Symbols also on, the strip then holds this cell twice, and FindCharacterCell matches
    // the first copy.
    cells.push_back(GridCell(kSpaceColumn, kSpaceRow));
  }
  if (sets.lowercase) {
    // These are the 26 cells that follow Uppercase in the grid, from column 4 rows 6 .. 9 through
    // column 7 rows 0 .. 1.
    AppendRows(cells, 4, 6, 9);
    AppendRows(cells, 5, 0, 9);
    AppendRows(cells, 6, 0, 9);
    AppendRows(cells, 7, 0, 1);
    if (!sets.uppercase && !sets.symbols) cells.push_back(GridCell(kSpaceColumn, kSpaceRow));
  }
  return cells;
}

std::vector<CharacterCell> GlyphCharacters(int count) {
  static constexpr char kGlyphs[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::vector<CharacterCell> cells;
  // A count of 0 or less adds nothing; above 62 the cells keep the 1/count spacing but stop at 62.
  const double step = 1.0 / count;
  for (int k = 0; k < count && k < 62; ++k) {
    CharacterCell cell;
    cell.code = static_cast<std::uint16_t>(kGlyphs[k]);
    cell.cellU = 0.0;
    cell.cellV = k * step;
    cells.push_back(cell);
  }
  return cells;
}
