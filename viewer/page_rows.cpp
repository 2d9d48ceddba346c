// Rows passed on at the picture's width.
#include "viewer/page_rows.h"

#include <algorithm>

#include "support/pc_colours.h"

namespace {

// One row at the page's width: cut, or made up with blanks.
void Pass(PageRows& page, const uint8_t* chars, const uint8_t* attrs, int width) {
  // A row wide enough goes on without a copy; the sink is just told fewer columns.
  if (width >= page.width) {
    page.out.row(page.out.context, chars, attrs, page.width);
    return;
  }
  uint8_t c[kScreenColumns], a[kScreenColumns];
  std::fill(c, c + page.width, ' ');
  std::fill(a, a + page.width, kDefaultAttribute);
  std::copy(chars, chars + width, c);
  std::copy(attrs, attrs + width, a);
  page.out.row(page.out.context, c, a, page.width);
}

}  // namespace

// A width above 0 lets rows through at once; 0 means not yet known, and rows are kept until
// PageFinish. Negative widths count as 0, those above 80 as 80.
void PageStart(PageRows& page, int width, const RowSink& out) {
  page.width = std::clamp(width, 0, kScreenColumns);
  page.out = out;
  page.chars.clear();
  page.attrs.clear();
}

void PageTakeRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  PageRows& page = *static_cast<PageRows*>(context);
  width = std::min(width, kScreenColumns);
  if (page.width > 0) return Pass(page, chars, attrs, width);
  page.chars.insert(page.chars.end(), chars, chars + width);
  page.attrs.insert(page.attrs.end(), attrs, attrs + width);
  // Each kept row is filled up to 80 cells, a row of 30 with 50 blanks, because PageFinish steps
  // through them 80 at a time.
  page.chars.resize(page.chars.size() + (kScreenColumns - width), ' ');
  page.attrs.resize(page.attrs.size() + (kScreenColumns - width), kDefaultAttribute);
}

void PageFinish(PageRows& page, int drawn) {
  // With a width known from the start, the rows have gone out already.
  if (page.width > 0) return;
  // A `drawn` outside 1..80 falls back to the full 80 columns.
  page.width = drawn >= 1 && drawn <= kScreenColumns ? drawn : kScreenColumns;
  for (size_t at = 0; at < page.chars.size(); at += kScreenColumns)
    page.out.row(page.out.context, &page.chars[at], &page.attrs[at], page.width);
  page.chars = {};
  page.attrs = {};
}
