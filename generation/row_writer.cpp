// Picture rows into ANSI file lines.
#include "generation/row_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "support/pc_colours.h"

namespace {

// The most bytes a pending file line may hold. A line is split once its
// count reaches save width - 10 (245 at most), so it never comes near. A
// column is stored with fixed-size copies that may reach up to 12 bytes
// past the line's length; the buffer has room for that.
constexpr int kLineRoom = 256;
static_assert(kLineRoom + 16 <= kAnsiLineRoom, "a pending line fits after the written bytes");

// The start of a continuation file line: cursor up, then forward over the
// columns of this row written so far.
struct Continuation {
  char text[8];
  int length;
};

constexpr Continuation MakeContinuation(int columns) {
  Continuation c{};
  char* out = c.text;
  *out++ = 27;
  *out++ = '[';
  *out++ = 'A';
  *out++ = 27;
  *out++ = '[';
  char digits[8]{};
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + columns % 10);
    columns /= 10;
  } while (columns > 0);
  while (d > 0) *out++ = digits[--d];
  *out++ = 'C';
  c.length = static_cast<int>(out - c.text);
  return c;
}

// By the columns written, 1 to kMaxViewWidth.
constexpr auto kContinuations = [] {
  std::array<Continuation, kMaxViewWidth + 1> table{};
  for (int columns = 1; columns <= kMaxViewWidth; ++columns) table[columns] = MakeContinuation(columns);
  return table;
}();

// The row loop stores escapes as words, whose first byte is their lowest.
static_assert(std::endian::native == std::endian::little);

// A column's bytes by its colour mod 8, as one word: the colour escape
// (5 bytes), then room for the character (byte 5).
constexpr auto kColumnBytes = [] {
  std::array<uint64_t, 8> table{};
  for (int c = 0; c < 8; ++c) {
    for (int i = 0; i < 5; ++i) {
      table[c] |= uint64_t{static_cast<uint8_t>(kEscapes.colour[c][i])} << (8 * i);
    }
  }
  return table;
}();

// A 4-byte escape as the word that stores it.
constexpr uint32_t EscapeWord(const char (&text)[4]) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word |= uint32_t{static_cast<uint8_t>(text[i])} << (8 * i);
  return word;
}
// The change of the bright flag before a dark colour and before a bright one.
constexpr uint32_t kResetWord = EscapeWord(kEscapes.reset);
constexpr uint32_t kBoldOnWord = EscapeWord(kEscapes.bold_on);

// A viewer shows the file on the PC's text screen, 80 columns wide: a row
// as wide as the screen leaves the cursor at the start of the next screen
// line, and the file's line end then makes an empty one.
constexpr int kViewerColumns = 80;
constexpr int kViewerRows = 25;

// What may follow the last row of a frame on its file line: the cursor
// home and the blanking of the screen (or, at the end, the blanking below).
constexpr int kFrameEndRoom = sizeof kEscapes.home + sizeof kEscapes.erase_below;
static_assert(kMaxViewWidth <= kViewerColumns, "a row never wraps before its end");

// Where the rows of a chunk are being written, for noting a failure.
struct ChunkPlace {
  RowChunk& chunk;
  int row;
};

// A failed write is only noted here; the program's thread reports it when
// it draws the chunk, and stops the picture. Only the first counts: the
// writer writes no further row.
void NoteFailure(RowWriter& w, ChunkPlace& place, int columns, bool at_row_end, int error) {
  if (w.failed) return;
  w.failed = true;
  place.chunk.write_failed = true;
  place.chunk.failure = WriteFailure{place.row, columns, at_row_end, error};
}

// Writes the pending text and a line end. The line end goes into the room
// past the text, so that the file gets the line in one write. Returns the
// status of the write.
int WriteFileLine(RowWriter& w) {
  std::memcpy(BufferedEnd(w.output.stream) + w.line.length, "\r\n", 2);
  return BufferedCommit(w.output.stream, static_cast<size_t>(w.line.length) + 2);
}

// The length the pending text reaches when the split test's count reaches
// save width - 10: within one file line the count runs ahead of the length
// by a fixed amount (one, after the cursor-up carry of a full-width row).
int SplitLength(const RowWriter& w) {
  int length = w.split_at - (w.line.count - w.line.length);
  return length > 0 ? length : 0;
}

// The split after `columns` columns of the row: the pending line, which
// ends at `end`, goes to the file and the continuation line starts. Returns
// where the new line's text ends. Out of line: it is the row loop's cold
// path.
[[gnu::noinline]] char* SplitLine(RowWriter& w, char* end, int columns, ChunkPlace& place) {
  w.line.length = static_cast<int>(end - BufferedEnd(w.output.stream));
  if (int status = WriteFileLine(w); status != 0) NoteFailure(w, place, columns, false, status);
  char* text = BufferedEnd(w.output.stream);
  const Continuation& next = kContinuations[columns];
  std::memcpy(text, next.text, sizeof(next.text));
  w.line.length = next.length;
  w.line.count = static_cast<int16_t>(next.length);
  return text + next.length;
}

// Writes one row: each cell, with its escapes, into the pending file line,
// which is written out at the split test after every column and at the row
// end.
//
// This loop runs for every column of the picture, and stores are what it
// spends its time on: a column takes two, the bold change (kept or not) and
// the colour escape with the character, both words of the compiled-in
// tables. The end of the pending text and the bright flag stay in locals
// and go back to the LineBuffer around every call that may write to the
// file.
//
// The last row of a frame of several ends without a line end, and its last
// file line keeps room for the frame end (kFrameEndRoom): its lines are
// split that much sooner, and never after its last column, which then
// always fits.
[[gnu::noinline]] void WriteRow(RowWriter& w, const MadeRow& row, ChunkPlace& place) {
  const int view_width = w.view_width;
  const bool frame_end = row.frame_end;
  const int sooner = frame_end ? kFrameEndRoom : 0;
  BufferedWriter& out = w.output.stream;
  char* end = BufferedEnd(out) + w.line.length;
  const char* limit = BufferedEnd(out) + std::max(SplitLength(w) - sooner, 0);
  // A continuation line counts its bytes from its start.
  const int split_length = std::max(w.split_at - sooner, 0);
  bool split = false;
  // Where a line may end without sending a block: it must fit in the block
  // with its line end.
  const char* fits = out.buffer + out.capacity - 2;
  bool bright = w.bright;
  for (int x = 0; x < view_width; ++x) {
    const unsigned colour = row.colours[x];
    const uint64_t character = row.characters[x];
    // Bold on before a bright colour (8 and above) or the reset before a
    // dark one, when that changes the bright flag. The colours are random,
    // so this is done without a branch, which would be mispredicted half the
    // time: the 4 bytes are always stored and only kept when they count.
    const bool bright_cell = ColourBright(colour);
    const uint32_t change = bright_cell ? kBoldOnWord : kResetWord;
    std::memcpy(end, &change, 4);
    end += bright_cell != bright ? 4 : 0;
    bright = bright_cell;
    // The colour escape, then the character (byte 5 of the little-endian
    // word), as one 8-byte store, of which 6 bytes are kept.
    const uint64_t bytes = kColumnBytes[DarkColour(colour)] | character << 40;
    std::memcpy(end, &bytes, 8);
    end += 6;
    // The split test: the line is written out when one more column could
    // take it past the save width.
    if (end >= limit && !(frame_end && x + 1 == view_width)) {
      split = true;
      if (end <= fits) {
        // A split that sends no block cannot fail: the line end goes after
        // the text, the line counts as written, and the continuation
        // starts right after it.
        std::memcpy(end, "\r\n", 2);
        end += 2;
        out.length = static_cast<size_t>(end - out.buffer);
        const Continuation& next = kContinuations[x + 1];
        std::memcpy(end, next.text, sizeof(next.text));
        limit = end + split_length;
        end += next.length;
      } else {
        end = SplitLine(w, end, x + 1, place);
        limit = BufferedEnd(out) + std::max(SplitLength(w) - sooner, 0);
      }
    }
  }
  w.bright = bright;
  w.row_split = split;
  w.line.length = static_cast<int>(end - BufferedEnd(out));
  if (frame_end) {
    // The row's text goes to the file; the frame end follows on its line.
    const int status = BufferedCommit(out, static_cast<size_t>(w.line.length));
    w.line = LineBuffer{0, 0};
    if (status != 0) NoteFailure(w, place, view_width, true, status);
    return;
  }
  // Row end. At full width the file's next line starts by moving up over the
  // empty line a viewer's wrap leaves.
  if (int status = WriteFileLine(w); status != 0) NoteFailure(w, place, view_width, true, status);
  if (view_width < kViewerColumns) {
    w.line.length = 0;
    w.line.count = 0;
  } else {
    std::memcpy(BufferedEnd(out), "\x1b[A", 3);
    w.line.length = 3;
    w.line.count = 4;
  }
}

// Whether the frame just written moved the screen up: whether the cursor
// went below the screen's last line, which a line end does there, and so
// does a split of the row drawn there (its line end comes before the cursor
// moves back up) and the wrap of a full-width row. The frame's lines are its
// header line, the focusing marks and its rows; its last row has no line
// end.
bool FrameScrolled(const RowWriter& w) {
  const int last_row_line = 1 + (w.frame_marks ? 1 : 0) + w.frame_rows;
  if (last_row_line != kViewerRows) return last_row_line > kViewerRows;
  return w.row_split || w.view_width >= kViewerColumns;
}

// The end of a frame: when it is shorter than the one before, whose rows
// the screen still shows below it, they are blanked from the row after its
// last (from where its last row ends, or after a still picture's line end,
// where the pending carry of a full-width row moves the cursor back up to
// it first). Otherwise nothing is written.
void EndFrame(RowWriter& w, ChunkPlace& place) {
  if (w.frame_rows < w.previous_frame_rows) {
    BufferedWriter& out = w.output.stream;
    std::memcpy(BufferedEnd(out) + w.line.length, kEscapes.erase_below, sizeof kEscapes.erase_below);
    const size_t length = static_cast<size_t>(w.line.length) + sizeof kEscapes.erase_below;
    w.line = LineBuffer{0, 0};
    if (int status = BufferedCommit(out, length); status != 0) NoteFailure(w, place, 0, false, status);
  }
  w.previous_frame_scrolled = FrameScrolled(w);
  w.previous_frame_rows = w.frame_rows;
  w.frame_rows = 0;
}

// The start of a frame after the first, before its first row: the frame
// before it ends, then the frame header goes to the file, on the line of the
// last row before it: the cursor home, the screen blanked when the frame
// before moved it up, the header line's end, the colours of the picture's
// header, and the focusing marks. Without the marks the colours start the
// first row's file line, and count in it. The cursor goes home, so a
// full-width row's carry is left out.
void StartFrame(RowWriter& w, ChunkPlace& place) {
  EndFrame(w, place);
  if (w.failed) return;
  w.line = LineBuffer{0, 0};
  w.bright = true;
  BufferedWriter& out = w.output.stream;
  int status = BufferedWrite(out, kEscapes.home, sizeof kEscapes.home);
  if (status == 0 && w.previous_frame_scrolled) {
    status = BufferedWrite(out, kEscapes.erase_below, sizeof kEscapes.erase_below);
  }
  constexpr int kColours = sizeof kEscapes.reset + sizeof kEscapes.bold_on;
  const int written = w.frame_marks ? w.frame_header_length : w.frame_header_length - kColours;
  if (status == 0) status = BufferedWrite(out, w.frame_header, static_cast<size_t>(written));
  if (status != 0) {
    NoteFailure(w, place, 0, false, status);
  } else if (!w.frame_marks) {
    std::memcpy(BufferedEnd(out), w.frame_header + written, kColours);
    w.line = LineBuffer{kColours, kColours};
  }
}

}  // namespace

void StartRowWriter(RowWriter& w, int view_width, int save_width) {
  // Save widths are 255 at most; the bound only keeps the line's stores
  // inside its text should a larger one ever come through.
  w.split_at = std::min(save_width - 10, kLineRoom - 10);
  // Likewise no row is wider than the row buffer, whatever the settings say.
  w.view_width = std::clamp(view_width, 0, kMaxViewWidth);
  w.bright = true;
  w.failed = false;
  w.line = LineBuffer{0, 0};
  SetFrameMarks(w, "");
  w.frame_rows = 0;
  w.previous_frame_rows = 0;
  w.previous_frame_scrolled = false;
  w.row_split = false;
}

void SetFrameMarks(RowWriter& w, const std::string& marks) {
  // The header line's end, the colours of the first frame's header, and
  // the marks.
  std::string header = "\r\n";
  header.append(kEscapes.reset, sizeof kEscapes.reset);
  header.append(kEscapes.bold_on, sizeof kEscapes.bold_on);
  if (!marks.empty()) header += marks.substr(0, kMaxViewWidth) + "\r\n";
  std::memcpy(w.frame_header, header.data(), header.size());
  w.frame_header_length = static_cast<int>(header.size());
  w.frame_marks = !marks.empty();
}

bool WriteRows(RowWriter& w, RowChunk& chunk) {
  ChunkPlace place{chunk, 0};
  for (; place.row < chunk.count && !w.failed; ++place.row) {
    const MadeRow& row = chunk.rows[place.row];
    if (row.frame_start) StartFrame(w, place);
    if (w.failed) break;
    WriteRow(w, row, place);
    ++w.frame_rows;
  }
  if (chunk.ended && !w.failed) EndFrame(w, place);
  return chunk.ended;
}
