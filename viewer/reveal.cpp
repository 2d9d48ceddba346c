// The reveal: separations found cell by cell, the background's separation
// from how common each is across the rows, and the depths they make.
#include "viewer/reveal.h"

#include <algorithm>
#include <array>

#include "support/pc_colours.h"

namespace {

// How far either side of a cell a run of repeating cells is followed.
constexpr int kLongestRun = 16;

// The nearest depth a map holds: "9".
constexpr int kDeepest = 9;

// The background's separation is shown by at least one cell in this many
// of those the commonest separation shows.
constexpr long kBackgroundShare = 8;

// A cell as one number: its character and its attribute.
using Cell = uint16_t;

inline Cell MakeCell(uint8_t character, uint8_t attribute) { return static_cast<Cell>(character | (attribute << 8)); }

// A blank shows nothing but a black background.
inline bool BlankCell(uint8_t character, uint8_t attribute) {
  return (character == 0 || character == ' ' || character == 255) && AttributeBackground(attribute) == 0;
}

// The separation at which cell x repeats, chosen by its neighbours, given
// those of the cells to its left; 0 when it repeats at none with a
// neighbour beside it. Each separation at which the cell repeats explains
// the unbroken run of cells around it that repeat at it too, and the
// longest run wins: the true separation explains the whole stretch of the
// surface at that depth, while the others that fit the cell (twice the
// separation, the gap between two copies of one cell just past a raised
// part) stop short of it on one side. What is even goes to the smaller.
// One separation may fit through another: the cell repeats one that itself
// repeats a cell farther left. That longer link explains the same stretch,
// give or take a cell matched by chance at an end, so it must explain two
// cells more to be taken; but not the `direct` one (wall-eyed, the
// background's, 0 for none): every cell of the far plane copies the cell
// S0 to its left itself, also where that cell was a shape's, which repeats
// the shape's cells at the shape's separation.
int CellSeparation(const Cell* row, const uint8_t* found, int width, int x, int least, int most, int direct) {
  int best = 0;
  int best_run = 1;
  // The separations, smaller than the one looked at, at which the cell repeats.
  int fitting[kRevealMaxSeparation];
  int fitting_count = 0;
  most = std::min(x, most);
  for (int s = least; s <= most; ++s) {
    if (row[x] != row[x - s]) continue;
    int run = 1;
    for (int y = x - 1; y >= s && y > x - 1 - kLongestRun && row[y] == row[y - s]; --y) ++run;
    for (int y = x + 1; y < width && y < x + 1 + kLongestRun && row[y] == row[y - s]; ++y) ++run;
    bool through = false;
    for (int i = 0; i < fitting_count && !through && s != direct; ++i)
      through = found[x - fitting[i]] == s - fitting[i];
    fitting[fitting_count++] = s;
    if (run > best_run + (through ? 1 : 0)) {
      best = s;
      best_run = run;
    }
  }
  return best;
}

// Each cell's separation among `least` to `most` (0 where none; `direct`
// as CellSeparation takes it), row by row of `rows`, and in how many rows
// and cells each separation is found.
void RowSeparations(const RevealCells& cells, const std::vector<size_t>& rows, int width, int least, int most,
                    int direct, std::vector<uint8_t>& separations, std::array<int, kRevealMaxSeparation + 1>& rows_with,
                    std::array<long, kRevealMaxSeparation + 1>& cells_with) {
  for (size_t i = 0; i < rows.size(); ++i) {
    Cell row[kScreenColumns];
    const size_t at = rows[i] * kScreenColumns;
    for (int x = 0; x < width; ++x) row[x] = MakeCell(cells.chars[at + x], cells.attrs[at + x]);
    std::array<bool, kRevealMaxSeparation + 1> found{};
    for (int x = 1; x < width; ++x) {
      const int s = CellSeparation(row, &separations[i * kScreenColumns], width, x, least, most, direct);
      separations[i * kScreenColumns + x] = static_cast<uint8_t>(s);
      found[s] = true;
      ++cells_with[s];
    }
    for (int s = 1; s <= kRevealMaxSeparation; ++s) rows_with[s] += found[s];
  }
}

// Depths from 0 up to 9 as ten cells from dark to bright: shade glyphs in
// dark grey, light grey and white, on black or light grey.
struct Shade {
  uint8_t character;
  uint8_t attribute;
};
constexpr Shade kShades[10] = {
    {' ', MakeAttribute(7, 0, false)},  {176, MakeAttribute(8, 0, false)},  {177, MakeAttribute(8, 0, false)},
    {178, MakeAttribute(8, 0, false)},  {219, MakeAttribute(8, 0, false)},  {178, MakeAttribute(7, 0, false)},
    {219, MakeAttribute(7, 0, false)},  {176, MakeAttribute(15, 7, false)}, {177, MakeAttribute(15, 7, false)},
    {219, MakeAttribute(15, 0, false)},
};

}  // namespace

void RevealTakeRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  RevealCells& cells = *static_cast<RevealCells*>(context);
  if (++cells.rows > kRevealMaxRows) return;
  const int n = std::min(width, kScreenColumns);
  cells.chars.insert(cells.chars.end(), chars, chars + n);
  cells.attrs.insert(cells.attrs.end(), attrs, attrs + n);
  cells.chars.resize(cells.chars.size() + (kScreenColumns - n), ' ');
  cells.attrs.resize(cells.attrs.size() + (kScreenColumns - n), kDefaultAttribute);
}

bool RevealDepth(const RevealCells& cells, int width, bool cross_eyed, RevealedDepth* out, std::string* error) {
  if (cells.rows > kRevealMaxRows) {
    *error = "the picture has more than " + std::to_string(kRevealMaxRows) + " rows, a reveal at most that";
    return false;
  }
  width = std::clamp(width, 0, kScreenColumns);
  const size_t held = cells.chars.size() / kScreenColumns;

  // The stereogram's rows: a third of their cells or more show a glyph.
  std::vector<size_t> rows;
  for (size_t r = 0; r < held; ++r) {
    int shown = 0;
    for (int x = 0; x < width; ++x)
      shown += !BlankCell(cells.chars[r * kScreenColumns + x], cells.attrs[r * kScreenColumns + x]);
    if (shown > 0 && shown * 3 >= width) rows.push_back(r);
  }

  // Each cell's separation, and in how many rows each separation is found.
  std::vector<uint8_t> separations(rows.size() * kScreenColumns, 0);
  std::array<int, kRevealMaxSeparation + 1> rows_with{};
  std::array<long, kRevealMaxSeparation + 1> cells_with{};
  RowSeparations(cells, rows, width, 1, kRevealMaxSeparation, 0, separations, rows_with, cells_with);

  // The background's separation: the farthest that half the rows show, or
  // failing that the most common one. A separation a fair share of the
  // cells show: a few cells of a narrow shape in many rows, repeating at
  // once at the shape's depth and at the background's separation more,
  // are no background.
  const long most_cells = *std::max_element(cells_with.begin() + 1, cells_with.end());
  int background = 0;
  auto common = [&](int s) {
    return rows_with[s] > 0 && static_cast<size_t>(rows_with[s]) * 2 >= rows.size() &&
           cells_with[s] * kBackgroundShare >= most_cells;
  };
  for (int i = 1; i <= kRevealMaxSeparation && background == 0; ++i) {
    const int s = cross_eyed ? i : kRevealMaxSeparation + 1 - i;
    if (common(s)) background = s;
  }
  if (background == 0) {
    for (int s = 1; s <= kRevealMaxSeparation; ++s)
      if (cells_with[s] > 0 && (background == 0 || cells_with[s] > cells_with[background])) background = s;
  }
  if (background == 0 || background >= width) {
    *error = "no repeating pattern: the picture hides no depth that can be read";
    return false;
  }

  // With S0 known, each cell is read again among the separations a depth
  // of 0 to 9 gives. Past them a cell also repeats at its own separation
  // plus or less S0 wherever the cell it repeats lies on the background
  // (whose cells repeat every S0 columns), and such a separation may
  // explain a longer run: a cross-eyed shape that rises just past the strip
  // is the background's pattern moved along by its depth. Wall-eyed, the
  // far plane just past a shape of depth d copies cells of the shape,
  // which repeat every S0 - d columns, so over its first d columns it
  // repeats at d as well: where the row ends that soon, the run at d is as
  // long as the one at S0, and the smaller would win.
  {
    std::fill(separations.begin(), separations.end(), 0);
    rows_with.fill(0);
    cells_with.fill(0);
    const int least = cross_eyed ? background : std::max(1, background - kDeepest);
    const int most = cross_eyed ? std::min(background + kDeepest, kRevealMaxSeparation) : background;
    RowSeparations(cells, rows, width, least, most, cross_eyed ? 0 : background, separations, rows_with, cells_with);
  }

  RevealedDepth& d = *out;
  d.separation = background;
  d.columns = width - background;
  d.rows = static_cast<int>(rows.size());
  d.deepest = 0;
  d.depth.assign(static_cast<size_t>(d.rows) * static_cast<size_t>(d.columns), -1);
  for (int r = 0; r < d.rows; ++r) {
    int8_t* depth = &d.depth[static_cast<size_t>(r) * d.columns];
    for (int m = 0; m < d.columns; ++m) {
      const int s = separations[static_cast<size_t>(r) * kScreenColumns + m + background];
      if (s == 0) continue;
      const int level = cross_eyed ? s - background : background - s;
      if (level >= 0) depth[m] = static_cast<int8_t>(std::min(level, 99));
    }
    // A cell that repeats nothing lies as deep as the surface to its right,
    // where it recedes to; at the row's end, as the surface to its left.
    int8_t right = -1;
    for (int m = d.columns - 1; m >= 0; --m) {
      if (depth[m] >= 0)
        right = depth[m];
      else
        depth[m] = right;
    }
    int8_t left = -1;
    for (int m = 0; m < d.columns; ++m) {
      if (depth[m] >= 0)
        left = depth[m];
      else
        depth[m] = left;
      d.deepest = std::max<int>(d.deepest, depth[m]);
    }
  }
  // The shading tops out at the nearest depth that at least one cell in 200
  // shows, so that a few cells matched by chance at a small separation do
  // not leave the whole shape dim.
  std::array<long, 100> at_depth{};
  for (int8_t level : d.depth)
    if (level >= 0) ++at_depth[level];
  const long fair = std::max<long>(2, static_cast<long>(d.depth.size() / 200));
  d.brightest = d.deepest;
  while (d.brightest > 0 && at_depth[d.brightest] < fair) --d.brightest;
  return true;
}

std::string RevealMapText(const RevealedDepth& d) {
  std::string text;
  text.reserve(static_cast<size_t>(d.rows) * (static_cast<size_t>(d.columns) + 2));
  for (int r = 0; r < d.rows; ++r) {
    for (int m = 0; m < d.columns; ++m) {
      const int level = d.depth[static_cast<size_t>(r) * d.columns + m];
      text += static_cast<char>('0' + std::clamp(level, 0, 9));
    }
    text += "\r\n";
  }
  return text;
}

namespace {

// Row `r` of the shaded depth, `columns` cells (blank past the map's).
void ShadeRow(const RevealedDepth& d, int r, int columns, uint8_t* chars, uint8_t* attrs) {
  for (int m = 0; m < columns; ++m) {
    const int level = m < d.columns ? d.depth[static_cast<size_t>(r) * d.columns + m] : -1;
    // Stretched so that the brightest depth is white; unknown is far.
    const int top = std::max(d.brightest, 1);
    const int shade = level <= 0 ? 0 : std::min(9, (level * 9 + top / 2) / top);
    chars[m] = kShades[shade].character;
    attrs[m] = kShades[shade].attribute;
  }
}

}  // namespace

void RevealShadeRows(const RevealedDepth& d, int columns, const RowSink& sink) {
  columns = std::clamp(std::max(columns, d.columns), 1, kScreenColumns);
  uint8_t chars[kScreenColumns], attrs[kScreenColumns];
  for (int r = 0; r < d.rows; ++r) {
    ShadeRow(d, r, columns, chars, attrs);
    sink.row(sink.context, chars, attrs, columns);
  }
}

void RevealShadeFrame(const RevealedDepth& d, Frame& frame) {
  frame.rows = std::clamp(d.rows, 0, kScreenRows);
  for (int r = 0; r < frame.rows; ++r) ShadeRow(d, r, kScreenColumns, frame.chars[r], frame.attrs[r]);
}

namespace {

// Reads `cells`, `width` columns wide, as frame `index` and hands its depth
// on; past a frame that cannot be read, nothing.
void RevealFrame(RevealFrames& f, const RevealCells& cells, int width, uint64_t index) {
  if (!f.error.empty()) return;
  std::string error;
  if (!RevealDepth(cells, width, f.cross_eyed, &f.depth, &error)) {
    f.error = "frame " + std::to_string(index + 1) + ": " + error;
    return;
  }
  f.take(f.context, f.depth, index);
}

// Rows that scroll off the top belong to the first frame, or to a still
// picture; in a later frame they are what an earlier one left.
void FramesTakeRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  RevealFrames& f = *static_cast<RevealFrames*>(context);
  if (f.frames < 2) RevealTakeRow(&f.held, chars, attrs, width);
}

void FramesTakeFrame(void* context, const Screen& screen, int, int rows) {
  RevealFrames& f = *static_cast<RevealFrames*>(context);
  ++f.frames;
  if (f.frames == 1) {
    f.first_held = f.held.rows;
    FrameCopy(f.first, screen, rows);
    f.first_width = f.replay->widest;
    return;
  }
  if (f.frames == 2) {
    // An ANSImation: the first frame is the rows held when it ended and its screen.
    RevealCells& first = f.held;
    const size_t kept = static_cast<size_t>(std::min(f.first_held, kRevealMaxRows)) * kScreenColumns;
    first.chars.resize(kept);
    first.attrs.resize(kept);
    first.rows = f.first_held;
    for (int row = 0; row < f.first.rows; ++row)
      RevealTakeRow(&first, f.first.chars[row], f.first.attrs[row], kScreenColumns);
    RevealFrame(f, first, f.first_width, 0);
    f.held = RevealCells{};
  }
  f.cells.chars.clear();
  f.cells.attrs.clear();
  f.cells.rows = 0;
  for (int row = 1; row <= rows; ++row)
    RevealTakeRow(&f.cells, ScreenRowChars(screen, row), ScreenRowAttrs(screen, row), kScreenColumns);
  RevealFrame(f, f.cells, f.replay->widest, f.frames - 1);
}

}  // namespace

RowSink RevealFramesSink(RevealFrames& frames) { return RowSink{FramesTakeRow, &frames, FramesTakeFrame}; }

bool RevealFramesFinish(RevealFrames& f, std::string* error) {
  if (!f.error.empty()) {
    *error = f.error;
    return false;
  }
  if (f.frames >= 2) return true;
  // A still picture: all its rows.
  if (!RevealDepth(f.held, f.replay->widest, f.cross_eyed, &f.depth, error)) return false;
  f.held = RevealCells{};
  f.take(f.context, f.depth, 0);
  return true;
}
