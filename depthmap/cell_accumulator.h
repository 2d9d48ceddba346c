// Area averaging (a box filter) of a picture into the cells of a map, fed
// one pixel row at a time so that the picture is never held whole.
//
// Exact in integers: the picture is laid on a grid of columns x rows units
// per pixel, so that a pixel is `columns` units wide and a cell `width`
// units; every pixel's share of every cell is then a whole number of units.
// Samples are 16-bit (0..65535), whatever the picture's own depth, so that
// an 8-bit picture and the same picture in 16 bits give the same sums.
#pragma once

#include <cstdint>
#include <vector>

struct CellSpan {
  uint32_t cell;
  uint32_t weight;  // in horizontal units
};

struct CellAccumulator {
  int columns = 0;
  int rows = 0;
  uint32_t width = 0;  // pixels of the picture as decoded
  uint32_t height = 0;
  bool has_alpha = false;
  // The cells each pixel column falls in: spans[span_begin[x] .. span_begin[x + 1]).
  std::vector<uint32_t> span_begin;
  std::vector<CellSpan> spans;
  // Downscaling: the pixels wholly inside each cell, and the one pixel that
  // straddles its right edge (weight 0 when none does).
  std::vector<uint32_t> full_begin, full_end, edge_weight;
  // One row's sums per cell, one column's per cell row, then the whole grid's.
  std::vector<uint64_t> row_value, row_alpha;
  std::vector<uint64_t> column_value, column_alpha;
  std::vector<uint64_t> value, alpha;  // value: luminance times alpha / 65535
};

// Sets up a grid of columns x rows cells over a picture of width x height
// pixels (all at least 1). `has_alpha`: rows come with an alpha channel.
void AccumulatorStart(CellAccumulator& acc, uint32_t width, uint32_t height, int columns, int rows, bool has_alpha);

// Adds `count` pixels of picture row y at columns x0, x0 + step, ... (an
// interlaced pass delivers every step-th pixel). `alpha` may be null.
void AccumulatorAddPixels(CellAccumulator& acc, uint32_t y, uint32_t x0, uint32_t step, uint32_t count,
                          const uint16_t* luminance, const uint16_t* alpha);

// A whole column x, pixels of rows 0 .. height-1 in order: a picture turned
// a quarter (an EXIF orientation) is added as it is decoded, one stored row
// at a time, without holding it whole. The sums are those of adding the
// same pixels by rows.
void AccumulatorAddColumn(CellAccumulator& acc, uint32_t x, const uint16_t* luminance, const uint16_t* alpha);

// A whole row from column 0.
inline void AccumulatorAddRow(CellAccumulator& acc, uint32_t y, const uint16_t* luminance, const uint16_t* alpha) {
  AccumulatorAddPixels(acc, y, 0, 1, acc.width, luminance, alpha);
}

// Per cell, after every row was added: how much of it is covered (alpha,
// 0..1) and the mean luminance of what covers it (0..1; 0 where nothing does).
void AccumulatorResult(const CellAccumulator& acc, std::vector<double>& coverage, std::vector<double>& luminance);

// Rec. 601 luma of 16-bit samples, the weights JPEG uses (they add up to 65536).
inline uint16_t Luma16(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>((19595u * r + 38470u * g + 7471u * b + 32768u) >> 16);
}
