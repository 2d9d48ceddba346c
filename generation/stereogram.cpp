// The stereogram generator. For every depth-map line it makes one picture
// row (the row maker), writes it with its colour escapes into the ANSI file
// (the row writer) and hands it to the sink, which draws it. Each of the
// three goes on a thread of its own, the sink's on the caller's thread,
// which also hears of every failure where a single thread making, writing
// and drawing column by column would have met it. How the threads hand on
// rows, and how a picture ends or is stopped, is told in row_queue.h.
#include "generation/stereogram.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

#include "generation/ansi_writer.h"
#include "generation/depth_map_reader.h"
#include "generation/row_maker.h"
#include "generation/row_queue.h"
#include "generation/row_writer.h"
#include "support/buffered_writer.h"
#include "support/frame_map.h"
#include "support/quiet_thread.h"

int StartSeparation(bool custom, int message_length) {
  return custom ? std::min(message_length, kMaxStartSeparation) : kDefaultSeparation;
}

std::string FusionLine(int separation, int view_width) {
  const int apart = std::max(separation, 1);
  const int marks = std::clamp((view_width - 1) / apart + 1, 2, 4);
  const int span = (marks - 1) * apart + 1;
  std::string line(static_cast<size_t>(std::max((view_width - span) / 2, 0)), ' ');
  line += 'X';
  for (int mark = 1; mark < marks; ++mark) line += std::string(static_cast<size_t>(apart - 1), ' ') + 'X';
  return line;
}

namespace {

// Everything one picture keeps. The maker and the writer are handed to
// their threads while the rows are made; the rest stays with the caller's
// thread.
struct Generation {
  const PictureSettings& settings;
  PictureSink& sink;
  RowMaker& maker;
  RowWriter& writer;
  const std::string& input_path;
  const std::string& output_path;
  int cancel_fd = -1;  // wakes a worker blocked in a read or a write
  bool read_failed = false;
  bool write_failed = false;
  bool stopped = false;
  int rows = 0;  // rows handed to the sink
  // The frames handed to the sink, the rows of the last one and the most
  // rows any one had.
  int frames = 1;
  int frame_rows = 0;
  int tallest = 0;
};

void WriteFailed(Generation& g, int error) {
  if (g.write_failed) return;
  g.write_failed = true;
  g.sink.Failure(kWriteFailed, g.output_path, error, "");
}

void CheckWrite(Generation& g, int status) {
  if (status != 0) WriteFailed(g, status);
}

// The file's first line: black, a clear screen, bold on, and the fusion
// line below it when it is wanted.
void WriteHeader(Generation& g) {
  BufferedWriter& output = g.writer.output.stream;
  CheckWrite(g, BufferedWrite(output, kEscapes.background, sizeof kEscapes.background));
  CheckWrite(g, BufferedWrite(output, kEscapes.clear, sizeof kEscapes.clear));
  CheckWrite(g, BufferedWrite(output, kEscapes.bold_on, sizeof kEscapes.bold_on));
  CheckWrite(g, BufferedWrite(output, "\r\n", 2));
  if (!g.settings.fusion_marks) return;
  const std::string line = FusionLine(g.maker.start_separation, g.maker.view_width);
  SetFrameMarks(g.writer, line);
  g.sink.FusionMarks(line);
  CheckWrite(g, BufferedWrite(output, line));
  CheckWrite(g, BufferedWrite(output, "\r\n", 2));
}

// Hands the rows of a written chunk to the sink with the failures of their
// reads and writes: a read failure before its row, a write failure once the
// row is drawn up to where the write was made. Returns false once the
// picture is to stop: a write failed or a stop was asked for.
bool ShowRows(Generation& g, const RowChunk& chunk) {
  PictureSink& sink = g.sink;
  const int view_width = g.writer.view_width;
  for (int r = 0; r < chunk.count; ++r) {
    if (sink.StopRequested()) {
      g.stopped = true;
      return false;
    }
    const MadeRow& row = chunk.rows[r];
    if (row.frame_start) {
      sink.FrameStart();
      ++g.frames;
      g.frame_rows = 0;
    }
    if (row.event == kRowAfterReadError) {
      g.read_failed = true;
      sink.Failure(kLineReadFailed, g.input_path, chunk.read_error != 0 ? chunk.read_error : EIO, "");
    }
    if (chunk.write_failed && chunk.failure.row == r) {
      const WriteFailure& f = chunk.failure;
      sink.Cells(row.characters, row.colours, f.columns);
      if (f.at_row_end) sink.RowEnd();
      WriteFailed(g, f.error);
      return false;
    }
    sink.Cells(row.characters, row.colours, view_width);
    sink.RowEnd();
    ++g.rows;
    g.tallest = std::max(g.tallest, ++g.frame_rows);
  }
  // A write after the last row: the blanking below a short last frame.
  if (chunk.write_failed && chunk.failure.row == chunk.count) {
    WriteFailed(g, chunk.failure.error);
    return false;
  }
  if (chunk.ended && chunk.refused_frame > 0) {
    g.read_failed = true;
    const std::string frame = "frame " + std::to_string(chunk.refused_frame);
    const std::string reason = chunk.refused_rows == 0
                                   ? frame + " has no rows"
                                   : frame + " has " + std::to_string(chunk.refused_rows) +
                                         " rows; a frame has at most " + std::to_string(kMaxFrameRows);
    sink.Failure(kLineReadFailed, g.input_path, EINVAL, reason);
  }
  if (chunk.ended && chunk.end_test_failed) {
    g.read_failed = true;
    sink.Failure(kEndTestFailed, g.input_path, chunk.read_error != 0 ? chunk.read_error : EIO, "");
  }
  if (sink.StopRequested()) {
    g.stopped = true;
    return false;
  }
  return true;
}

// How many rows chunk i takes. The writer and the drawing cannot start
// before the first chunk is made, so the first chunks are short and the
// chunks grow to their full size from there.
int ChunkRows(int i) { return i < 5 ? std::min(kChunkRows, 128 << i) : kChunkRows; }

// Wakes every worker from a read or write that waits: from then on they
// give up with ECANCELED.
void WakeWorkers(Generation& g) {
  if (g.cancel_fd >= 0) {
    const uint64_t one = 1;
    ssize_t n = write(g.cancel_fd, &one, sizeof(one));
    (void)n;
  }
}

// Asks both workers to stop and wakes them from a read or write that waits.
void StopWorkers(Generation& g, RowQueue& q) {
  q.stop.store(true, std::memory_order_release);
  WakeWorkers(g);
}

// Waits for the next written chunk. While it waits, a stop asked for
// (Ctrl-C while the map's pipe is silent, say) is passed on to the workers
// at once rather than when the chunk comes.
void TakeWritten(Generation& g, RowQueue& q) {
  using namespace std::chrono_literals;
  while (!q.written.try_acquire_for(50ms)) {
    if (!q.stop.load(std::memory_order_relaxed) && g.sink.StopRequested()) {
      g.stopped = true;
      StopWorkers(g, q);
    }
  }
}

// The picture's rows on one thread, a chunk at a time.
void MakeWriteAndShowRowsHere(Generation& g, RowChunk& chunk) {
  for (int i = 0;; ++i) {
    const bool ended = MakeRows(g.maker, chunk, ChunkRows(i));
    WriteRows(g.writer, chunk);
    if (!ShowRows(g, chunk) || ended) return;
  }
}

// The picture's rows. The maker makes them on a thread of its own, the
// writer writes them on another, and this thread hands them to the sink
// once they are written; a chunk goes round the three in turn. When no
// thread can be had, everything is done here.
void MakeWriteAndShowRows(Generation& g) {
  // Left as they are, not cleared: a page of the chunks is only touched
  // when rows come into it, and a short map touches few.
  auto queue = std::make_unique_for_overwrite<RowQueue>();
  RowQueue& q = *queue;
  q.stop.store(false);
  RowMaker& maker = g.maker;
  RowWriter& writer = g.writer;
  if (g.settings.one_thread) return MakeWriteAndShowRowsHere(g, q.chunks[0]);
  std::thread making;
  if (!StartQuietThread(making, "zemta-rows", [&maker, &q] {
        for (int i = 0;; ++i) {
          q.free.acquire();
          RowChunk& chunk = q.chunks[i % kRowChunks];
          bool ended;
          if (q.stop.load(std::memory_order_acquire)) {
            ClearChunk(chunk);
            chunk.ended = true;
            ended = true;
          } else {
            ended = MakeRows(maker, chunk, ChunkRows(i));
          }
          q.made.release();
          if (ended) return;
        }
      })) {
    return MakeWriteAndShowRowsHere(g, q.chunks[0]);
  }
  std::thread writing;
  auto write_chunk = [&writer, &q](RowChunk& chunk) {
    if (q.stop.load(std::memory_order_acquire)) return chunk.ended;
    return WriteRows(writer, chunk);
  };
  const bool writer_thread = StartQuietThread(writing, "zemta-writer", [&q, &write_chunk] {
    for (int i = 0;; ++i) {
      q.made.acquire();
      const bool ended = write_chunk(q.chunks[i % kRowChunks]);
      q.written.release();
      if (ended) return;
    }
  });
  bool showing = true;
  for (int i = 0;; ++i) {
    RowChunk& chunk = q.chunks[i % kRowChunks];
    if (writer_thread) {
      TakeWritten(g, q);
    } else {
      q.made.acquire();
      write_chunk(chunk);
    }
    // Once the picture stops, the chunks still on their way are taken
    // without being shown, up to the maker's last.
    if (showing && !ShowRows(g, chunk)) {
      showing = false;
      StopWorkers(g, q);
    }
    const bool ended = chunk.ended;
    q.free.release();
    if (ended) break;
  }
  making.join();
  if (writer_thread) writing.join();
}

// The caller's look at the map before its rows. A map that may block is
// looked at on a thread of its own while this one waits, passing on a stop
// asked for meanwhile (Ctrl-C while a piped picture stalls, say) at once,
// as TakeWritten does for the rows. Returns what the look returned; after a
// stop, g.stopped is set and the result is of no account.
int PrepareMap(Generation& g, ByteSource& map, std::string& reason) {
  const PictureSettings& settings = g.settings;
  if (!settings.prepare_map) return 0;
  const int separation = g.maker.start_separation;
  auto prepare = [&settings, &map, &reason, separation] {
    return settings.prepare_map(map, settings.view_width, separation, reason);
  };
  if (!map.may_block || settings.one_thread) return prepare();
  int status = 0;
  std::binary_semaphore done{0};
  std::thread looking;
  if (!StartQuietThread(looking, "zemta-input", [&status, &done, &prepare] {
        status = prepare();
        done.release();
      })) {
    return prepare();
  }
  using namespace std::chrono_literals;
  while (!done.try_acquire_for(50ms)) {
    if (!g.stopped && g.sink.StopRequested()) {
      g.stopped = true;
      WakeWorkers(g);
    }
  }
  looking.join();
  return status;
}

}  // namespace

GenerateResult GeneratePicture(const PictureSettings& settings, const std::string& input_path,
                               const std::string& output_path, PictureSink& sink) {
  // An empty custom message draws blanks: a one-blank set keeps every draw
  // and the strip's walk inside the set.
  static const CharacterSet kBlankSet = {{' '}, 1};
  const CharacterSet& set = settings.set->count > 0 ? *settings.set : kBlankSet;

  auto writer = std::make_unique_for_overwrite<RowWriter>();
  StartRowWriter(*writer, settings.view_width, settings.save_width);
  auto maker = std::make_unique_for_overwrite<RowMaker>();
  RowMaker& m = *maker;
  m.palette = settings.palette;
  m.set = &set;
  m.random = settings.random;
  m.custom = settings.custom;
  m.cross_eyed = settings.cross_eyed;
  m.steady = settings.steady;
  m.view_width = writer->view_width;
  StartRowMaker(m);
  Generation g{settings, sink, m, *writer, input_path, output_path};

  if (int status = DepthMapOpen(m.input, input_path); status != 0) {
    sink.Failure(kInputOpenFailed, input_path, status, "");
    return kGenerateFailed;
  }
  if (int status = AnsiCreate(writer->output, output_path, DepthMapIdentity(m.input)); status != 0) {
    // A failed close of the map is of no consequence: it was only read.
    ByteSourceClose(m.input);
    sink.Failure(kOutputOpenFailed, output_path, status, writer->output.file.refusal);
    return kGenerateFailed;
  }
  g.cancel_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m.input.cancel_fd = g.cancel_fd;
  writer->output.stream.cancel_fd = g.cancel_fd;

  // The caller's look at the map first: a picture given as the map, say,
  // is made into one.
  std::string reason;
  const int prepared = PrepareMap(g, m.input, reason);
  if (g.stopped) {
    // Stopped while the map was looked at: nothing was drawn or written.
  } else if (prepared != 0) {
    g.read_failed = true;
    sink.Failure(kLineReadFailed, input_path, prepared, reason);
  } else {
    WriteHeader(g);
    if (!g.write_failed) MakeWriteAndShowRows(g);
  }

  // Only a complete picture is kept, its trailer after it; a file of that
  // name otherwise keeps what it held.
  if (!g.stopped && !g.write_failed && !g.read_failed && settings.trailer) {
    // One frame's lines: a still picture's tallest frame is all its rows.
    const int lines = 1 + (settings.fusion_marks ? 1 : 0) + g.tallest;
    const std::string trailer = settings.trailer(BufferedWritten(writer->output.stream), lines, g.frames);
    CheckWrite(g, BufferedWrite(writer->output.stream, trailer));
  }
  if (g.stopped || g.write_failed || g.read_failed) {
    AnsiAbandon(writer->output);
  } else {
    // The picture counts as saved only once it is complete in its place.
    CheckWrite(g, AnsiFinish(writer->output));
  }
  const GenerateResult result = g.write_failed || g.read_failed ? kGenerateFailed
                                : g.stopped                     ? kGenerateStopped
                                                                : kGenerateWritten;
  ByteSourceClose(m.input);
  if (g.cancel_fd >= 0) close(g.cancel_fd);
  return result;
}
