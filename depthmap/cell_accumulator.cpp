// Box filter from pixel rows to map cells.
#include "depthmap/cell_accumulator.h"

#include <algorithm>

namespace {

// The cells a stretch [begin, end) of units overlaps, with their shares,
// cells being `cell` units long.
template <typename Add>
void ForEachCell(uint64_t begin, uint64_t end, uint64_t cell, uint32_t cells, Add add) {
  // With cells 5 units long, the stretch 3..6 gives cell 0 the 2 units up to 5, then cell 1 the
  // remaining unit. The shares add up to the length of the stretch as long as it ends within the
  // last cell.
  uint64_t c = begin / cell;
  while (begin < end && c < cells) {
    uint64_t cell_end = (c + 1) * cell;
    uint64_t stop = std::min(end, cell_end);
    add(static_cast<uint32_t>(c), static_cast<uint32_t>(stop - begin));
    begin = stop;
    ++c;
  }
}

}  // namespace

void AccumulatorStart(CellAccumulator& acc, uint32_t width, uint32_t height, int columns, int rows, bool has_alpha) {
  acc.width = width;
  acc.height = height;
  acc.columns = columns;
  acc.rows = rows;
  acc.has_alpha = has_alpha;
  const uint32_t cols = static_cast<uint32_t>(columns);
  // A pixel is `columns` units wide, a cell `width` units.
  acc.span_begin.assign(width + 1, 0);
  acc.spans.clear();
  for (uint32_t x = 0; x < width; ++x) {
    acc.span_begin[x] = static_cast<uint32_t>(acc.spans.size());
    // The weights of one pixel add up to cols. With width 5 and 3 columns, pixel 1 covers units
    // 3..6 and gives 2 units to cell 0 and 1 to cell 1.
    ForEachCell(uint64_t{x} * cols, uint64_t{x + 1} * cols, width, cols, [&](uint32_t c, uint32_t w) {
      acc.spans.push_back({c, w});
    });
  }
  // The closing entry lets the loops read span_begin[x + 1] for the last pixel too.
  acc.span_begin[width] = static_cast<uint32_t>(acc.spans.size());
  acc.full_begin.assign(cols, 0);
  acc.full_end.assign(cols, 0);
  acc.edge_weight.assign(cols, 0);
  // A pixel no wider than a cell touches at most two cells, which a single edge weight per cell
  // relies on. When the picture is enlarged instead, these tables stay zero and the spans do the
  // work.
  if (width >= cols) {
    for (uint32_t c = 0; c < cols; ++c) {
      uint64_t left = uint64_t{c} * width, right = uint64_t{c + 1} * width;
      // The left edge is rounded up and the right edge down, so that only whole pixels count as
      // inside. With width 5 and 3 columns, cell 1 covers units 5..10: full_begin is 7 / 3 = 2 and
      // full_end is 10 / 3 = 3, so pixel 2 is inside, and pixel 3, which starts at unit 9, gets an
      // edge weight of 1.
      acc.full_begin[c] = static_cast<uint32_t>((left + cols - 1) / cols);
      acc.full_end[c] = static_cast<uint32_t>(right / cols);
      if (acc.full_end[c] < width && uint64_t{acc.full_end[c]} * cols < right) {
        acc.edge_weight[c] = static_cast<uint32_t>(right - uint64_t{acc.full_end[c]} * cols);
      }
    }
  }
  acc.row_value.assign(cols, 0);
  acc.row_alpha.assign(cols, 0);
  acc.column_value.assign(static_cast<size_t>(rows), 0);
  acc.column_alpha.assign(static_cast<size_t>(rows), 0);
  acc.value.assign(size_t{cols} * static_cast<size_t>(rows), 0);
  acc.alpha.assign(acc.value.size(), 0);
}

// The grid only gathers sums, so rows and interlaced passes may come in any order, but a pixel
// added twice counts twice.
void AccumulatorAddPixels(CellAccumulator& acc, uint32_t y, uint32_t x0, uint32_t step, uint32_t count,
                          const uint16_t* lum, const uint16_t* alpha) {
  if (y >= acc.height || count == 0) return;
  const uint32_t cols = static_cast<uint32_t>(acc.columns);
  std::fill(acc.row_value.begin(), acc.row_value.end(), 0);
  std::fill(acc.row_alpha.begin(), acc.row_alpha.end(), 0);
  uint64_t* rv = acc.row_value.data();
  uint64_t* ra = acc.row_alpha.data();
  // row_alpha stays zero on this path. That suits a grid started without has_alpha, for which
  // AccumulatorResult does not read the alpha sums.
  if (alpha == nullptr && x0 == 0 && step == 1 && count == acc.width && acc.width >= cols) {
    // The common case, a whole opaque row made smaller: plain sums of the
    // pixels inside each cell, and the straddling pixel shared.
    for (uint32_t c = 0; c < cols; ++c) {
      uint64_t sum = 0;
      for (uint32_t x = acc.full_begin[c]; x < acc.full_end[c]; ++x) sum += lum[x];
      rv[c] += sum * cols;
      if (acc.edge_weight[c] != 0) {
        uint32_t x = acc.full_end[c];
        rv[c] += uint64_t{lum[x]} * acc.edge_weight[c];
        // The straddling pixel is cols units wide, so what this cell does not take belongs to the
        // next one.
        if (c + 1 < cols) rv[c + 1] += uint64_t{lum[x]} * (cols - acc.edge_weight[c]);
      }
    }
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t x = x0 + i * step;
      if (x >= acc.width) break;
      uint32_t a = alpha != nullptr ? alpha[i] : 65535u;
      // Luminance weighted by alpha, so that a transparent pixel adds nothing.
      uint32_t v = alpha != nullptr ? (uint32_t{lum[i]} * a + 32767u) / 65535u : lum[i];
      for (uint32_t s = acc.span_begin[x]; s < acc.span_begin[x + 1]; ++s) {
        const CellSpan& span = acc.spans[s];
        rv[span.cell] += uint64_t{v} * span.weight;
        ra[span.cell] += uint64_t{a} * span.weight;
      }
    }
  }
  // The row is `rows` units tall, a cell row `height` units.
  const uint64_t rows = static_cast<uint64_t>(acc.rows);
  // Horizontal units times vertical units make an area, so a cell wholly covered by white reaches
  // 65535 * width * height, the total that AccumulatorResult divides by.
  ForEachCell(uint64_t{y} * rows, uint64_t{y + 1} * rows, acc.height, static_cast<uint32_t>(acc.rows),
              [&](uint32_t r, uint32_t w) {
                uint64_t* value = acc.value.data() + size_t{r} * cols;
                uint64_t* cover = acc.alpha.data() + size_t{r} * cols;
                for (uint32_t c = 0; c < cols; ++c) {
                  value[c] += rv[c] * w;
                  cover[c] += ra[c] * w;
                }
              });
}

void AccumulatorAddColumn(CellAccumulator& acc, uint32_t x, const uint16_t* lum, const uint16_t* alpha) {
  if (x >= acc.width) return;
  const uint32_t cols = static_cast<uint32_t>(acc.columns);
  const uint64_t rows = static_cast<uint64_t>(acc.rows);
  std::fill(acc.column_value.begin(), acc.column_value.end(), 0);
  std::fill(acc.column_alpha.begin(), acc.column_alpha.end(), 0);
  uint64_t* cv = acc.column_value.data();
  uint64_t* ca = acc.column_alpha.data();
  // The column is first summed down into cell rows, and only then spread sideways with the spans
  // of x, so the vertical split is worked out once per pixel.
  for (uint32_t y = 0; y < acc.height; ++y) {
    uint32_t a = alpha != nullptr ? alpha[y] : 65535u;
    // Adding 32767 rounds to the nearest value. The largest sum, 65535 * 65535 + 32767 =
    // 4294868992, still fits in 32 bits.
    uint32_t v = alpha != nullptr ? (uint32_t{lum[y]} * a + 32767u) / 65535u : lum[y];
    ForEachCell(uint64_t{y} * rows, uint64_t{y + 1} * rows, acc.height, static_cast<uint32_t>(acc.rows),
                [&](uint32_t r, uint32_t w) {
                  cv[r] += uint64_t{v} * w;
                  ca[r] += uint64_t{a} * w;
                });
  }
  for (uint32_t s = acc.span_begin[x]; s < acc.span_begin[x + 1]; ++s) {
    const CellSpan& span = acc.spans[s];
    for (uint64_t r = 0; r < rows; ++r) {
      acc.value[r * cols + span.cell] += cv[r] * span.weight;
      acc.alpha[r * cols + span.cell] += ca[r] * span.weight;
    }
  }
}

void AccumulatorResult(const CellAccumulator& acc, std::vector<double>& coverage, std::vector<double>& luminance) {
  // Every cell is width x height units, each unit at most 65535.
  const double full = 65535.0 * acc.width * acc.height;
  coverage.assign(acc.value.size(), 0.0);
  luminance.assign(acc.value.size(), 0.0);
  for (size_t i = 0; i < acc.value.size(); ++i) {
    if (!acc.has_alpha) {
      coverage[i] = 1.0;
      luminance[i] = static_cast<double>(acc.value[i]) / full;
    } else {
      coverage[i] = static_cast<double>(acc.alpha[i]) / full;
      // Dividing by the alpha sum keeps transparency from darkening the mean: a cell half covered
      // by luminance 0.8 holds 0.4 over 0.5 and gives 0.8 again.
      luminance[i] = acc.alpha[i] != 0 ? static_cast<double>(acc.value[i]) / static_cast<double>(acc.alpha[i]) : 0.0;
    }
  }
}
