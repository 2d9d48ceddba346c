// An input read front to back (a file, a pipe, the standard input, or text
// made in memory) through a block buffer whose first bytes can be looked
// at before anything takes them: formats are told by content, so a pipe
// must not lose what was looked at. The depth-map reader takes its lines
// from the buffer in place, the picture decoders copy bytes out of it.
//
// A read that may wait for ever (a pipe, a terminal, a socket) also
// watches the cancel descriptor, when there is one: once it is readable,
// the read gives up with ECANCELED, so that whoever stops the work can wake
// a reader that waits.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// How many first bytes a look takes (a PNG's signature and header chunk).
constexpr size_t kPeekLength = 32;

// The buffer's size: what one read asks for.
constexpr size_t kByteSourceBlock = size_t{1} << 16;

struct ByteSource {
  int fd = -1;
  bool owns_fd = false;            // false for the standard input
  bool may_block = false;          // a pipe, a terminal, a socket: a read may wait for ever
  bool ended = false;              // a read found the end: no more are made
  int cancel_fd = -1;              // readable once the reading is to stop, or -1
  int read_error = 0;              // the error number of the last failed read, 0 when none
  size_t position = 0;             // the next byte to take in `buffer`
  size_t length = 0;               // how many bytes `buffer` holds
  std::unique_ptr<char[]> buffer;  // kByteSourceBlock bytes, not cleared
};

// Opens `path` for reading ("-" or an empty name is the standard input).
// Directories are refused (EISDIR). Returns 0 or the error number.
int ByteSourceOpen(ByteSource& source, const std::string& path);

// Makes the open descriptor `fd` the source, closing what it was before;
// `owns` closes `fd` with the source. The cancel descriptor stays.
void ByteSourceAttach(ByteSource& source, int fd, bool owns);

// From now on the source is `text`, read by the same rules; what was being
// read is closed, and bytes waiting from it are dropped. Returns 0 or the
// error number.
int ByteSourceUseText(ByteSource& source, const std::string& text);

// Closes the source (the standard input stays open). Returns 0 or the
// error number.
int ByteSourceClose(ByteSource& source);

// The bytes read and not yet taken.
inline const char* ByteSourceWaiting(const ByteSource& source) { return source.buffer.get() + source.position; }
inline size_t ByteSourceWaitingCount(const ByteSource& source) { return source.length - source.position; }

// Takes `count` of the waiting bytes.
inline void ByteSourceSkip(ByteSource& source, size_t count) { source.position += count; }

// When no byte waits, reads the next block. Returns 0 or the error number;
// at the end of the input nothing waits afterwards.
int ByteSourceFill(ByteSource& source);

// Reads more after the bytes waiting (one read, which may give only a few
// bytes on a pipe), so that the first bytes can be looked at before any is
// taken. `waiting` gets how many wait: unchanged, the input ends there or
// the buffer is full. Returns 0 or the error number.
int ByteSourceReadAhead(ByteSource& source, size_t& waiting);

// Makes kPeekLength bytes (fewer in a shorter input) wait, without taking
// them. Returns how many wait, which may be more; a failed read leaves its
// number in read_error.
size_t ByteSourcePeek(ByteSource& source);

inline const unsigned char* ByteSourcePeeked(const ByteSource& source) {
  return reinterpret_cast<const unsigned char*>(ByteSourceWaiting(source));
}

// Takes up to `size` bytes into `into`; fewer only at the end or on an
// error (then read_error is set). Returns how many.
size_t ByteSourceRead(ByteSource& source, void* into, size_t size);
