// Picture rows on their way from the row maker to the file and the console.
// Three threads share the work of a picture: one makes rows (reading the
// depth map, drawing the random cells), one writes them to the file, and
// the program's own thread draws them and reports what went wrong, in the
// order a single thread would have. Rows go from one to the next in chunks
// of a couple of thousand, so that the threads seldom wait for each other:
// every hand-over that wakes a thread costs far more than making a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <semaphore>

// What a made row brings: a row, or the end of the map.
enum MadeRowEvent : uint8_t {
  kRowMade,            // a row
  kRowAfterReadError,  // a row from a line that could not be read whole
  kMapEnd,             // no row: the map has ended
  kMapEndAfterError,   // no row: the end test failed, the map ends here
};

struct MadeRow {
  uint8_t characters[80];
  uint8_t colours[80];
  MadeRowEvent event;
};

constexpr int kChunkRows = 2048;

// A file write that failed while a chunk's rows were written: its error box
// comes up once the console shows `columns` columns of row `row` of the
// chunk, or, `at_row_end`, the whole row and its line break.
struct WriteFailure {
  int row;
  int columns;
  bool at_row_end;
};

// How many failed writes a chunk can note: a chunk's rows send fewer
// blocks of the file than this (the row writer checks it), and each block
// sent can fail once.
constexpr int kChunkFailures = 16;

// Rows in the order they were made; the last row of the last chunk is an
// end of the map. A chunk shares no cache line with another, so that
// filling one slows no reading of another.
struct alignas(64) RowChunk {
  int count;
  int failures;  // set by the file writer
  WriteFailure failure[kChunkFailures];
  MadeRow rows[kChunkRows];
};

// The rows go from one thread to the next, so the cache lines of a row are
// in another processor's cache when a thread comes to it, and fetching them
// from there stalls the thread longer than making or writing a row takes.
// So the maker and the writer, which keep the pace, ask for the lines of
// the row kPrefetchRows ahead of the one they are at. The maker, which
// stores into them, asks with PREFETCHW where the processor has it: a plain
// prefetch fetches a line to be read, and the store would wait for the
// other caches to give it up all the same.
constexpr int kPrefetchRows = 2;

// Whether the processor has PREFETCHW.
bool CanPrefetchForWriting();

// The cache lines of a row are those of its bytes 0, 64, 128 and its last.
inline void PrefetchRowForWriting(const MadeRow& row) {
  const char* bytes = reinterpret_cast<const char*>(&row);
  for (size_t offset : {size_t{0}, size_t{64}, size_t{128}, sizeof(MadeRow) - 1}) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetchw %0" : : "m"(bytes[offset]));
#else
    __builtin_prefetch(bytes + offset, 1);
#endif
  }
}

inline void PrefetchRowForReading(const MadeRow& row) {
  const char* bytes = reinterpret_cast<const char*>(&row);
  for (size_t offset : {size_t{0}, size_t{64}, size_t{128}, sizeof(MadeRow) - 1}) __builtin_prefetch(bytes + offset, 0);
}
static_assert(sizeof(MadeRow) > 128 && sizeof(MadeRow) <= 192, "a row spans at most four cache lines");

constexpr int kRowChunks = 4;

// Chunk i goes to chunks[i % kRowChunks]. The maker waits for a free chunk
// and fills it; the file writer waits for a made chunk and writes it; the
// program's thread waits for a written chunk, draws it and frees it.
struct RowQueue {
  RowChunk chunks[kRowChunks];
  alignas(64) std::counting_semaphore<kRowChunks> free{kRowChunks};
  alignas(64) std::counting_semaphore<kRowChunks> made{0};
  alignas(64) std::counting_semaphore<kRowChunks> written{0};
};
