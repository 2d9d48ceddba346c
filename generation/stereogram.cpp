// The stereogram generator. For every depth-map line it makes one picture
// row (the row maker), writes it with its colour escapes into the ANSI file
// (the row writer) and draws it on the console. Each of the three goes on a
// thread of its own, the drawing on the program's thread, which also brings
// up every error box where a single thread making, writing and drawing
// column by column would have brought it up.
#include "generation/stereogram.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "console/widgets.h"
#include "generation/ansi_writer.h"
#include "generation/depth_map_reader.h"
#include "app/program.h"
#include "generation/row_maker.h"
#include "generation/row_queue.h"
#include "generation/row_writer.h"
#include "support/quiet_thread.h"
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

// Everything one run of the generator keeps. The maker and the writer are
// handed to their threads while the rows are made; the rest stays with the
// program's thread.
struct Generation {
  Program& program;
  Console& console;
  RowMaker& maker;
  RowWriter& writer;
  bool read_failed = false;
  bool write_failed = false;
};

void ReportWriteFailure(Generation& g) {
  g.write_failed = true;
  ReportError(g.console, kWriteError);
}

// A file write made on the program's thread (the header, the last block):
// its failure is reported at once.
void CheckWrite(Generation& g, int status) {
  if (status != 0) ReportWriteFailure(g);
}

void WriteHeader(Generation& g) {
  const EscapeTable& escapes = g.program.escapes;
  AnsiWriter& output = g.writer.output;
  CheckWrite(g, AnsiWrite(output, "\x1b[40m", 5));
  CheckWrite(g, AnsiWrite(output, escapes.clear, 4));
  CheckWrite(g, AnsiWrite(output, escapes.bold_on, 4));
  CheckWrite(g, AnsiLineEnd(output));
  if (!g.program.settings.fusion_marks) return;
  int n = g.writer.view_width / 5;
  std::string group(static_cast<size_t>(n), ' ');
  group += 'X';
  for (int mark = 0; mark < 4; ++mark) {
    PutText(g.console, group);
    CheckWrite(g, AnsiWrite(output, group.data(), group.size()));
  }
  NewLine(g.console);
  CheckWrite(g, AnsiLineEnd(output));
}

// Draws the rows of a written chunk and brings up the error boxes of its
// reads and writes: a read error before its row, a write error once the row
// is drawn up to where the write was made. Returns whether the map has
// ended.
bool ShowRows(Generation& g, const RowChunk& chunk) {
  Console& console = g.console;
  const int view_width = g.writer.view_width;
  int failure = 0;
  for (int r = 0; r < chunk.count; ++r) {
    const MadeRow& row = chunk.rows[r];
    switch (row.event) {
      case kMapEnd:
        return true;
      case kMapEndAfterError:
        g.read_failed = true;
        ReportError(console, kEndTestError);
        return true;
      case kRowAfterReadError:
        g.read_failed = true;
        ReportError(console, kReadError);
        break;
      case kRowMade:
        break;
    }
    // Cells hold palette colours, 0 to 15, and their console attributes are
    // those colours on the row's background, as SetForeground makes them: on
    // black the colours themselves.
    const uint8_t* attributes = row.colours;
    uint8_t on_background[80];
    if (ForegroundAttribute(console, 0) != 0) {
      for (int x = 0; x < view_width; ++x) on_background[x] = ForegroundAttribute(console, row.colours[x] & 15);
      attributes = on_background;
    }
    int drawn = 0;
    bool line_broken = false;
    for (; failure < chunk.failures && chunk.failure[failure].row == r; ++failure) {
      const WriteFailure& f = chunk.failure[failure];
      ConsoleWriteCells(console, row.characters + drawn, attributes + drawn, f.columns - drawn);
      drawn = f.columns;
      if (f.at_row_end && view_width < 80 && !line_broken) {
        NewLine(console);
        line_broken = true;
      }
      ReportWriteFailure(g);
    }
    ConsoleWriteCells(console, row.characters + drawn, attributes + drawn, view_width - drawn);
    // At full width the console wraps by itself.
    if (view_width < 80 && !line_broken) NewLine(console);
  }
  return false;
}

// How many rows chunk i takes. The writer and the drawing cannot start
// before the first chunk is made, so the first chunks are short and the
// chunks grow to their full size from there.
int ChunkRows(int i) { return i < 5 ? std::min(kChunkRows, 128 << i) : kChunkRows; }

// The picture's rows. The maker makes them on a thread of its own, the
// writer writes them on another, and this thread draws them once they are
// written; a chunk goes round the three in turn. Without threads the same
// is done here, a chunk at a time.
void MakeWriteAndShowRows(Generation& g) {
  // Left as they are, not cleared: a page of the chunks is only touched
  // when rows come into it, and a short map touches few.
  auto queue = std::make_unique_for_overwrite<RowQueue>();
  RowQueue& q = *queue;
  RowMaker& maker = g.maker;
  RowWriter& writer = g.writer;
  std::thread making;
  if (!StartQuietThread(making, "zemta-rows", [&maker, &q] {
        for (int i = 0;; ++i) {
          q.free.acquire();
          const bool ended = MakeRows(maker, q.chunks[i % kRowChunks], ChunkRows(i));
          q.made.release();
          if (ended) return;
        }
      })) {
    for (bool ended = false; !ended;) {
      ended = MakeRows(maker, q.chunks[0], kChunkRows);
      WriteRows(writer, q.chunks[0]);
      ShowRows(g, q.chunks[0]);
    }
    return;
  }
  std::thread writing;
  const bool writer_thread = StartQuietThread(writing, "zemta-writer", [&writer, &q] {
    for (int i = 0;; ++i) {
      q.made.acquire();
      const bool ended = WriteRows(writer, q.chunks[i % kRowChunks]);
      q.written.release();
      if (ended) return;
    }
  });
  for (int i = 0;; ++i) {
    RowChunk& chunk = q.chunks[i % kRowChunks];
    if (writer_thread) {
      q.written.acquire();
    } else {
      q.made.acquire();
      WriteRows(writer, chunk);
    }
    const bool ended = ShowRows(g, chunk);
    q.free.release();
    if (ended) break;
  }
  making.join();
  if (writer_thread) writing.join();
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

  auto writer = std::make_unique_for_overwrite<RowWriter>();
  StartRowWriter(*writer, p.escapes, p.settings.view_width, p.settings.save_width);
  auto maker = std::make_unique_for_overwrite<RowMaker>();
  RowMaker& m = *maker;
  m.row = &p.row_buffer;
  m.palette = &p.palette;
  m.set = &set;
  m.random = p.random;
  m.custom = custom;
  m.prefetch_for_writing = CanPrefetchForWriting();
  m.view_width = writer->view_width;
  StartRowMaker(m);
  Generation g{p, console, m, *writer};

  if (DepthMapOpen(m.input, input_path) != 0) {
    ReportError(console, kInputOpenError);
    return kGenerateFailed;
  }
  unsigned long device = 0, inode = 0;
  bool have_identity = DepthMapIdentity(m.input, device, inode);
  if (AnsiCreate(writer->output, output_path, have_identity, device, inode) != 0) {
    ReportError(console, kOutputOpenError);
    if (DepthMapClose(m.input) != 0) RunTimeError(kRunTimeWriteError, "GenerateStereogram");
    return kGenerateFailed;
  }

  WriteHeader(g);
  MakeWriteAndShowRows(g);

  // The file must really be on disk before it is called saved.
  CheckWrite(g, AnsiFlush(writer->output));
  bool written = !g.write_failed && !g.read_failed;
  if (written) {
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
  if (AnsiClose(writer->output) != 0) RunTimeError(kRunTimeWriteError, "GenerateStereogram");
  if (DepthMapClose(m.input) != 0) RunTimeError(kRunTimeWriteError, "GenerateStereogram");
  return written ? kGenerateWritten : kGenerateFailed;
}
