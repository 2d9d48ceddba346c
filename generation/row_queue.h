// Picture rows on their way from the row maker to the file and the console.
//
// Three threads share the work of a picture: the maker reads the depth map
// and makes rows, the writer writes them to the file, and the program's own
// thread draws them and reports what went wrong, in the order a single
// thread would have. Rows go from one to the next in chunks of a couple of
// thousand, so that the threads seldom wait for each other: every hand-over
// that wakes a thread costs far more than making a row.
//
// How a picture ends. The map's end is decided once, by the maker: the
// chunk that holds the map's last row (or no row) has `ended` set, and the
// writer and the program's thread each stop after that chunk. Nothing else
// ends the loops, so every chunk that was made is also written and drawn,
// and all three agree on where the picture ends.
//
// How a picture is stopped early (Ctrl-C, a terminating signal, the first
// failed write): only the program's thread decides it. It sets `stop` and
// wakes whatever worker may be blocked in a read or a write (the cancel
// descriptor, which the map reader and the file writer poll). From then on
// the maker ends the chunk it is at, marking it `ended`, and the writer
// writes nothing more; both still pass every chunk on, so the program's
// thread goes on taking chunks, without drawing them, until the ended one.
// By then both workers have returned and are joined before the picture's
// files are closed. No thread is ever left running when the program ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <semaphore>

#include "support/picture_geometry.h"

// What a made row brings besides its cells.
enum MadeRowEvent : uint8_t {
  kRowMade,            // a row
  kRowAfterReadError,  // a row from a line that could not be read whole
};

struct MadeRow {
  uint8_t characters[kMaxViewWidth];
  uint8_t colours[kMaxViewWidth];
  MadeRowEvent event;
  // The first row of a frame after the first (support/frame_map.h): the
  // drawing goes back to the top of the screen before it.
  bool frame_start;
  // The last row of a frame of a map of several: the file's next bytes send
  // the cursor home for the next frame (or end the file), so the row has no
  // line end.
  bool frame_end;
};

constexpr int kChunkRows = 2048;

// The first file write that failed while a chunk's rows were written: its
// error box comes up once the console shows `columns` columns of row `row`
// of the chunk, or, `at_row_end`, the whole row and its line break. Once a
// write has failed, the writer writes nothing more.
struct WriteFailure {
  int row;
  int columns;
  bool at_row_end;
  int error;  // the system's error number
};

// Rows in the order they were made. A chunk shares no cache line with
// another, so that filling one slows no reading of another.
struct alignas(64) RowChunk {
  int count;             // rows in the chunk
  bool ended;            // the map ends after these rows
  bool end_test_failed;  // ... because it could not be read any further
  int read_error;        // the error number of the last failed read
  // ... because the map's frames are refused there: frame `refused_frame`
  // (from 1) has `refused_rows` rows, none or more than a frame may hold.
  int refused_frame;
  int refused_rows;
  bool write_failed;  // set by the writer: `failure` says where
  WriteFailure failure;
  MadeRow rows[kChunkRows];
};

// Makes the chunk an empty one that the map does not end after, before the
// maker fills it.
inline void ClearChunk(RowChunk& chunk) {
  chunk.count = 0;
  chunk.ended = false;
  chunk.end_test_failed = false;
  chunk.read_error = 0;
  chunk.refused_frame = 0;
  chunk.refused_rows = 0;
  chunk.write_failed = false;
}

constexpr int kRowChunks = 4;

// Chunk i goes to chunks[i % kRowChunks]. The maker waits for a free chunk
// and fills it; the file writer waits for a made chunk and writes it; the
// program's thread waits for a written chunk, draws it and frees it.
struct RowQueue {
  RowChunk chunks[kRowChunks];
  alignas(64) std::counting_semaphore<kRowChunks> free{kRowChunks};
  alignas(64) std::counting_semaphore<kRowChunks> made{0};
  alignas(64) std::counting_semaphore<kRowChunks> written{0};
  // Set by the program's thread only; the workers read it.
  alignas(64) std::atomic<bool> stop{false};
};
