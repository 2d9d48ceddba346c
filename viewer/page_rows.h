// The rows of the outputs that have a width of their own, the web page and
// the PNG: as wide as the picture. A width known from the start (a SAUCE
// record's, or the full 80 columns) passes the rows on at once; otherwise
// they are held until the picture ends and go on as wide as the widest row
// the replay drew.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/replay.h"

struct PageRows {
  int width;  // 1..80, or 0 while the rows are held
  RowSink out;
  std::vector<uint8_t> chars, attrs;  // the held rows, kScreenColumns cells each
};

// Starts the rows for `out` at `width` columns (0: the picture's, once known).
void PageStart(PageRows& page, int width, const RowSink& out);

// A RowSink's function (`context` is a PageRows).
void PageTakeRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width);

// Hands on the held rows, `drawn` columns wide (the widest row drawn; all
// 80 when nothing was).
void PageFinish(PageRows& page, int drawn);
