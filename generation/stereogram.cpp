// The stereogram generator. For every depth-map line it synthesises one
// picture row column by column: a random strip of S columns, then columns
// that repeat the column S to their left, S shrinking where the surface comes
// nearer and growing, with fresh random columns, where it recedes. Every
// column is drawn on the console and appended, with its colour escape, to the
// pending file line, which is written out whenever its byte count nears the
// save width and at the row end.
#include "generation/stereogram.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "console/widgets.h"
#include "generation/ansi_writer.h"
#include "generation/depth_map_reader.h"
#include "generation/program.h"
#include "support/shutdown.h"
#include "support/text.h"

void FillEscapeTable(EscapeTable& t) {
  static const char kColourDigits[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  for (int i = 0; i < 8; ++i) {
    const char text[5] = {27, '[', '3', kColourDigits[i], 'm'};
    std::memcpy(t.colour[i], text, 5);
  }
  std::memcpy(t.bold_on, "\x1b[1m", 4);
  std::memcpy(t.reset, "\x1b[0m", 4);
  std::memcpy(t.clear, "\x1b[2J", 4);
}

namespace {

constexpr const char* kInputOpenError = "ERROR: Unable to Open Input file.";
constexpr const char* kOutputOpenError = "ERROR: Unable to Open Output file.";
constexpr const char* kWriteError = "ERROR: Unable to write to Output file.";
constexpr const char* kEndTestError = "ERROR: Reading Input  file.";
constexpr const char* kReadError = "ERROR: Unable to read from Input file.";

// The most bytes a pending file line may hold. A line is split once its
// count reaches save width - 10 (245 at most), so it never comes near.
constexpr int kLineRoom = 256;
static_assert(kLineRoom + 16 <= kAnsiLineRoom, "a pending line fits after the written bytes");

// The text pending for the current output-file line is built in place in
// the output's buffer, right after the bytes written (AnsiLineStart), so
// that writing it out is counting it as written. Here are its length and
// the byte count the split test reads (which may run one ahead of the
// length). A column is stored with fixed-size copies that may reach up to
// 12 bytes past the length; the buffer has room for that.
struct LineBuffer {
  int length;
  int16_t count;
};

// The start of a continuation file line: cursor up, then forward over the
// columns of this row written so far. The generator makes the 80 of them
// once per run.
struct Continuation {
  char text[8];
  int length;
};

// Everything one run of the generator keeps.
struct Generation {
  Program& program;
  Console& console;
  const Settings& settings;
  const CharacterSet& set;
  AnsiWriter output{};
  DepthMapReader input{};
  LineBuffer line{};
  int split_at = 0;              // the split test's threshold: save width - 10
  char bright_escape[2][4]{};    // by the bright flag wanted: reset, bold on
  char column_bytes[8][8]{};     // by colour mod 8: its escape, room for the character
  Continuation continuation[81]{};  // by the columns written, 1 to 80
  int16_t separation = 0;
  bool bright = true;
  int last_status = 0;
  bool write_failed = false;
  bool read_failed = false;
  int view_width = 0;  // the settings' view width, kept to the row buffer's 0..80
};

void ReportWriteError(Generation& g) {
  g.write_failed = true;
  ReportError(g.console, kWriteError);
}

// Records the status of a file write and reports a failure.
inline void CheckWrite(Generation& g, int status) {
  g.last_status = status;
  if (status != 0) ReportWriteError(g);
}

// Writes the pending text and a line end. The line end goes into the room
// past the text, so that the file gets the line in one write.
void WriteFileLine(Generation& g) {
  std::memcpy(AnsiLineStart(g.output) + g.line.length, "\r\n", 2);
  CheckWrite(g, AnsiCommit(g.output, static_cast<size_t>(g.line.length) + 2));
}

int PaletteDraw(Generation& g) {
  const Palette& palette = g.program.palette;
  return palette.colours[g.program.random->Next(palette.count)];
}

// Draws `count` cells (1 to 80), each a palette draw, then a character draw,
// with one call of the random source.
void DrawCells(Generation& g, uint8_t* characters, uint8_t* colours, int count) {
  const Palette& palette = g.program.palette;
  int values[2 * 80];
  g.program.random->NextPairs(palette.count, g.set.count, count, values);
  for (int j = 0; j < count; ++j) {
    colours[j] = palette.colours[values[2 * j]];
    characters[j] = g.set.chars[values[2 * j + 1]];
  }
}

Continuation MakeContinuation(int columns) {
  Continuation c{};
  char* out = c.text;
  *out++ = 27;
  *out++ = '[';
  *out++ = 'A';
  *out++ = 27;
  *out++ = '[';
  char digits[8];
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

// RowBuffer[x] := RowBuffer[x - S]. With S of 1 or more this reads a column
// already made in this row. A separation of 0 or below (a map whose depths
// rise by more than S) would read the current or a later column: such a cell
// keeps what it holds, and nothing is read outside the row.
void CopyColumn(RowBuffer& row, int x, int separation) {
  int from = x - separation;
  if (from < 0 || from >= 80) return;
  row.characters[x] = row.characters[from];
  row.colours[x] = row.colours[from];
}

// A depth character's code; blanks count as "0".
inline int DepthCode(char c) { return c == ' ' ? '0' : static_cast<unsigned char>(c); }

// Makes the row's cells in RowBuffer: the random strip, then copies of the
// column S to the left, S shrinking where the surface comes nearer and
// growing, with fresh random columns, where it recedes.
// Kept out of line, like EmitRow: in a function of its own the row loop
// keeps its values in registers, which it does not once inlined.
[[gnu::noinline]] void MakeRowCells(Generation& g, char* depth) {
  RowBuffer& row = g.program.row_buffer;
  const bool custom = g.settings.charset_number == kCustomCharacterSet;
  const int view_width = g.view_width;
  int separation = g.separation;
  int k = 1;
  int i = 0;
  // The depth at k - 1; the first depth step (k = 1) compares nothing, as if
  // with itself.
  int previous = DepthCode(depth[1]);
  for (int x = 0; x < view_width; ++x) {
    if (x < separation) {
      // Random strip up to S: the depth line is not advanced.
      const int strip_end = separation < view_width ? separation : view_width;
      if (custom) {
        for (; x < strip_end; ++x) {
          row.colours[x] = static_cast<uint8_t>(PaletteDraw(g));
          row.characters[x] = g.set.chars[i];
          i = (i + 1) % g.set.count;
        }
      } else {
        DrawCells(g, row.characters + x, row.colours + x, strip_end - x);
        x = strip_end;
      }
      --x;  // the loop steps past the strip's last column
      continue;
    }
    const int current = DepthCode(depth[k]);
    const int d = previous - current;
    previous = current;
    if (d > 0) {
      // Fresh random cells where the surface recedes, one for each step S
      // grows; only the last stays.
      uint8_t characters[16];
      uint8_t colours[16];
      for (int left = d; left > 0;) {
        const int n = left < 16 ? left : 16;
        DrawCells(g, characters, colours, n);
        row.characters[x] = characters[n - 1];
        row.colours[x] = colours[n - 1];
        left -= n;
      }
      separation += d;
    } else {
      // Where the surface comes nearer S shrinks by the rise first; the
      // update is made without a branch, as every edge of the shape would
      // mispredict one.
      separation += d < 0 ? d : 0;
      CopyColumn(row, x, separation);
    }
    ++k;
  }
  g.separation = static_cast<int16_t>(separation);
}

// The length the pending text reaches when the split test's count reaches
// save width - 10: within one file line the count runs ahead of the length
// by a fixed amount (one, after the cursor-up carry of a full-width row).
int SplitLength(const Generation& g) {
  int length = g.split_at - (g.line.count - g.line.length);
  return length > 0 ? length : 0;
}

// The row as the console shows it: its characters and their attributes,
// and how many of its cells are drawn.
struct RowPreview {
  const uint8_t* characters;
  const uint8_t* attributes;
  int drawn;
};

// Draws the row's cells up to `columns` that are not drawn yet.
void DrawPreview(Console& console, RowPreview& preview, int columns) {
  ConsoleWriteCells(console, preview.characters + preview.drawn, preview.attributes + preview.drawn,
                    columns - preview.drawn);
  preview.drawn = columns;
}

// The split after `columns` columns of the row: the pending line, which
// ends at `end`, goes to the file and the continuation line starts. Before
// a write that may fail the console is drawn up to the split. Returns where
// the new line's text ends. Out of line: it is the row loop's cold path.
[[gnu::noinline]] char* SplitLine(Generation& g, char* end, int columns, RowPreview& preview) {
  g.line.length = static_cast<int>(end - AnsiLineStart(g.output));
  if (!AnsiFits(g.output, static_cast<size_t>(g.line.length) + 2)) DrawPreview(g.console, preview, columns);
  WriteFileLine(g);
  char* text = AnsiLineStart(g.output);
  const Continuation& next = g.continuation[columns];
  std::memcpy(text, next.text, sizeof(next.text));
  g.line.length = next.length;
  g.line.count = static_cast<int16_t>(next.length);
  return text + next.length;
}

// Emits the row's cells: each on the console and, with its escapes, into the
// pending file line, which is written out at the split test after every
// column and at the row end. The console gets the row's cells in one piece
// at the row end. Only a file write that sends a block to the file can fail
// and bring up an error box; before such a write the console is drawn up to
// the column made, so that it shows what drawing cell by cell would show.
//
// This loop runs for every column of the picture, and stores are what it
// spends its time on: a column takes two, the bold change (kept or not) and
// the colour escape with the character. The end of the pending text, the
// bright flag and the escapes stay in locals and go back to the LineBuffer
// around every file write. Out of line for the reason MakeRowCells is.
[[gnu::noinline]] void EmitRow(Generation& g) {
  const RowBuffer& row = g.program.row_buffer;
  Console& console = g.console;
  const int view_width = g.view_width;
  // Cells hold palette colours, 0 to 15, and their console attributes are
  // those colours on the row's background, as SetForeground makes them: on
  // black the colours themselves.
  RowPreview preview{row.characters, row.colours, 0};
  uint8_t attributes[80];
  if (ForegroundAttribute(console, 0) != 0) {
    for (int x = 0; x < view_width; ++x) attributes[x] = ForegroundAttribute(console, row.colours[x] & 15);
    preview.attributes = attributes;
  }
  // A column's bytes: the colour escape (5 bytes), then the character, as
  // one 8-byte store, of which 6 bytes are kept.
  uint64_t column_bytes[8];
  for (int c = 0; c < 8; ++c) std::memcpy(&column_bytes[c], g.column_bytes[c], 8);
  uint32_t bold_on, reset;
  std::memcpy(&reset, g.bright_escape[0], 4);
  std::memcpy(&bold_on, g.bright_escape[1], 4);
  char* end = AnsiLineStart(g.output) + g.line.length;
  const char* limit = AnsiLineStart(g.output) + SplitLength(g);
  bool bright = g.bright;
  for (int x = 0; x < view_width; ++x) {
    const unsigned colour = row.colours[x];
    const uint64_t character = row.characters[x];
    // Bold on before a bright colour (8 and above) or the reset before a
    // dark one, when that changes the bright flag. The colours are random,
    // so this is done without a branch, which would be mispredicted half the
    // time: the 4 bytes are always stored and only kept when they count.
    const bool bright_cell = colour > 7;
    const uint32_t change = bright_cell ? bold_on : reset;
    std::memcpy(end, &change, 4);
    end += bright_cell != bright ? 4 : 0;
    bright = bright_cell;
    // The colour escape, then the character (byte 5 of the little-endian
    // word).
    static_assert(std::endian::native == std::endian::little);
    const uint64_t bytes = column_bytes[colour & 7] | character << 40;
    std::memcpy(end, &bytes, 8);
    end += 6;
    // The split test: the line is written out when one more column could
    // take it past the save width.
    if (end >= limit) {
      end = SplitLine(g, end, x + 1, preview);
      limit = AnsiLineStart(g.output) + SplitLength(g);
    }
  }
  DrawPreview(console, preview, view_width);
  g.bright = bright;
  g.line.length = static_cast<int>(end - AnsiLineStart(g.output));
  // Row end. At full width the console wraps by itself, and the file's next
  // line starts by moving up over the empty line a viewer's wrap leaves.
  if (view_width < 80) {
    NewLine(console);
    WriteFileLine(g);
    g.line.length = 0;
    g.line.count = 0;
  } else {
    WriteFileLine(g);
    std::memcpy(AnsiLineStart(g.output), "\x1b[A", 3);
    g.line.length = 3;
    g.line.count = 4;
  }
}

void WriteHeader(Generation& g) {
  const EscapeTable& escapes = g.program.escapes;
  CheckWrite(g, AnsiWrite(g.output, "\x1b[40m", 5));
  CheckWrite(g, AnsiWrite(g.output, escapes.clear, 4));
  CheckWrite(g, AnsiWrite(g.output, escapes.bold_on, 4));
  CheckWrite(g, AnsiLineEnd(g.output));
  if (!g.settings.fusion_marks) return;
  int n = g.view_width / 5;
  std::string group(static_cast<size_t>(n), ' ');
  group += 'X';
  for (int mark = 0; mark < 4; ++mark) {
    PutText(g.console, group);
    CheckWrite(g, AnsiWrite(g.output, group.data(), group.size()));
  }
  NewLine(g.console);
  CheckWrite(g, AnsiLineEnd(g.output));
}

void ReadRows(Generation& g) {
  char depth[kMaxLineLength + 1 + 80 + 1];
  for (;;) {
    bool at_end = true;
    g.last_status = DepthMapAtEnd(g.input, at_end);
    if (g.last_status != 0) {
      // A map that cannot be read any further ends here.
      g.read_failed = true;
      ReportError(g.console, kEndTestError);
      return;
    }
    if (at_end) return;
    int length = 0;
    int status = DepthMapReadLine(g.input, depth + 1, length);
    g.last_status = status;
    if (status != 0) {
      g.read_failed = true;
      ReportError(g.console, kReadError);
    }
    // Depths are indexed from 1; the line is padded with 80 blanks.
    std::memset(depth + 1 + length, ' ', 80);
    MakeRowCells(g, depth);
    EmitRow(g);
  }
}

}  // namespace

GenerateResult GenerateStereogram(Program& p, const std::string& input_path,
                                  const std::string& output_path) {
  Console& console = p.console;
  SetForeground(console, 15);
  SetBackground(console, 0);
  ClearScreen(console);

  // An empty custom message draws blanks: a one-blank set keeps every draw
  // and the strip's walk inside the set.
  static const CharacterSet kBlankSet = {{' '}, 1};
  const bool custom = p.settings.charset_number == kCustomCharacterSet;
  const CharacterSet& set = p.charset.count > 0 ? p.charset : kBlankSet;

  auto g = std::make_unique<Generation>(Generation{p, console, p.settings, set});
  // Save widths are 255 at most; the bound only keeps the line's stores
  // inside its text should a larger one ever come through.
  g->split_at = std::min(p.settings.save_width - 10, kLineRoom - 10);
  // Likewise no row is wider than the row buffer, whatever the settings say.
  g->view_width = std::clamp<int>(p.settings.view_width, 0, kMaxViewWidth);
  std::memcpy(g->bright_escape[0], p.escapes.reset, 4);
  std::memcpy(g->bright_escape[1], p.escapes.bold_on, 4);
  for (int c = 0; c < 8; ++c) std::memcpy(g->column_bytes[c], p.escapes.colour[c], 5);
  for (int columns = 1; columns <= 80; ++columns) g->continuation[columns] = MakeContinuation(columns);
  g->separation = 12;
  if (custom) g->separation = static_cast<int16_t>(set.count);
  if (g->separation > 20) g->separation = 20;

  if (DepthMapOpen(g->input, input_path) != 0) {
    ReportError(console, kInputOpenError);
    return kGenerateFailed;
  }
  unsigned long device = 0, inode = 0;
  bool have_identity = DepthMapIdentity(g->input, device, inode);
  if (AnsiCreate(g->output, output_path, have_identity, device, inode) != 0) {
    ReportError(console, kOutputOpenError);
    if (DepthMapClose(g->input) != 0) RunTimeError(kRunTimeWriteError, "GenerateStereogram");
    return kGenerateFailed;
  }

  WriteHeader(*g);
  g->bright = true;
  g->line.length = 0;
  g->line.count = 0;
  ReadRows(*g);

  // The file must really be on disk before it is called saved.
  CheckWrite(*g, AnsiFlush(g->output));
  bool written = !g->write_failed && !g->read_failed;
  if (g->last_status == 0 && written) {
    SetForeground(console, 15);
    SetBackground(console, 0);
    MoveCursor(console, 1, 25);
    WriteText(console, "Press Any Key to Continue...");
    WaitKey(console);
    MoveCursor(console, 1, 25);
    ClearToLineEnd(console);
    // A name too long for the box is shortened in its middle, so that the
    // message still says what was saved.
    const std::string saved = " successfully saved.  Press Any Key...";
    std::string name = ShortenMiddle(UpperCase(output_path), kMessageRoom - saved.size());
    ShowMessage(console, name + saved, 1, 15, 22);
    WaitKey(console);
  }
  if (AnsiClose(g->output) != 0) RunTimeError(kRunTimeWriteError, "GenerateStereogram");
  if (DepthMapClose(g->input) != 0) RunTimeError(kRunTimeWriteError, "GenerateStereogram");
  return written ? kGenerateWritten : kGenerateFailed;
}
