// Output through a buffer on a file descriptor: bytes gather in the buffer
// and go out in one write(2) when it is full or flushed, so that a program
// writing a few bytes at a time costs one system call per buffer, not per
// piece. The writer keeps the first error: from then on nothing more is
// sent, and every call answers with that error, so that an output that
// failed once (a full disk, a reader that went away) is never written with a
// gap in it.
//
// Past its capacity the buffer has `room` more bytes, where a caller may
// build bytes in place (BufferedEnd) and then count them as written
// (BufferedCommit), with no copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

// The most a write sends to an output that may block (a pipe, a terminal)
// while a stop is watched for: what a pipe holds, so that a write made once
// the output takes bytes seldom waits long for a reader.
constexpr size_t kWatchedWriteMost = size_t{1} << 16;

// Writes `size` bytes to `fd`, as many write calls as it takes. A call cut
// short by a signal (EINTR) is made again; a call that takes no byte is a
// failure (EIO), never a loop. With `cancel_fd` 0 or more, each call first
// waits until `fd` takes bytes or `cancel_fd` becomes readable, which fails
// with ECANCELED, and sends at most kWatchedWriteMost. Returns 0 or the
// error number.
int WriteAll(int fd, const char* data, size_t size, int cancel_fd = -1);

struct BufferedWriter {
  int fd = -1;
  // Readable once the program stops (an eventfd, say), or -1. For an
  // output that may block it is watched for while a write waits (WriteAll).
  int cancel_fd = -1;
  bool may_block = false;  // no regular file: a write may wait for ever
  std::unique_ptr<char[]> storage;
  char* buffer = nullptr;  // storage: capacity bytes, then room bytes
  size_t capacity = 0;
  size_t room = 0;
  size_t length = 0;  // written, not yet sent: at most `capacity` between calls
  uint64_t sent = 0;  // bytes sent, up to the first failure
  int error = 0;      // the first error number, 0 while none
};

// Starts the writer on `fd` with an empty buffer of `capacity` bytes and
// `room` past them (capacity at least 1). The buffer is not cleared: only
// the pages written to are ever touched. A buffer of the same size is kept
// from the writer's last output.
void BufferedOpen(BufferedWriter& writer, int fd, size_t capacity, size_t room = 0);

// How many bytes have been written, sent or not.
inline uint64_t BufferedWritten(const BufferedWriter& writer) { return writer.sent + writer.length; }

// Sends whatever is buffered. Returns 0 or the writer's error; after an
// error the buffered bytes are dropped.
int BufferedFlush(BufferedWriter& writer);

// BufferedWrite of bytes that pass the capacity.
int BufferedWriteBlocks(BufferedWriter& writer, const char* data, size_t size);

// Appends bytes, sending the buffer each time it fills. Returns 0 or the
// writer's error. Inline: most calls only copy into the buffer.
inline int BufferedWrite(BufferedWriter& writer, const char* data, size_t size) {
  if (size > writer.capacity - writer.length) return BufferedWriteBlocks(writer, data, size);
  std::memcpy(writer.buffer + writer.length, data, size);
  writer.length += size;
  return writer.error;
}
inline int BufferedWrite(BufferedWriter& writer, std::string_view text) {
  return BufferedWrite(writer, text.data(), text.size());
}

// Where bytes may be built in place: right after the written ones. Between
// calls at least `room` bytes are free there; any other write overwrites
// them.
inline char* BufferedEnd(BufferedWriter& writer) { return writer.buffer + writer.length; }

// Makes sure `size` bytes (at most capacity + room) are free at BufferedEnd,
// sending the buffer first when they are not, and returns where they are.
char* BufferedReserve(BufferedWriter& writer, size_t size);

// BufferedCommit of bytes that pass the capacity.
int BufferedCommitBlocks(BufferedWriter& writer, size_t count);

// Counts `count` bytes built at BufferedEnd as written, exactly as
// BufferedWrite of those bytes would: when they pass the capacity, the full
// buffer is sent and the rest moves to the front. Returns 0 or the writer's
// error.
inline int BufferedCommit(BufferedWriter& writer, size_t count) {
  if (count > writer.capacity - writer.length) return BufferedCommitBlocks(writer, count);
  writer.length += count;
  return writer.error;
}
