// Where the viewer's outputs go: a buffered stream on a file descriptor that
// keeps the first write error, and output files written under a temporary
// name beside the target and renamed over it only once complete, so that a
// failed run never leaves a half-written file in the target's place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct OutputStream {
  int fd;
  std::vector<char> buffer;
  size_t used;
  int error;  // errno of the first failed write, 0 while none failed
};

// A stream on `fd` with a buffer of `capacity` bytes.
void StreamOpen(OutputStream& stream, int fd, size_t capacity = 1 << 20);

// Room for `size` more bytes at the end of the buffer (flushing first when
// needed; `size` must not exceed the capacity). Write there, then advance
// `used`.
char* StreamReserve(OutputStream& stream, size_t size);

void StreamWrite(OutputStream& stream, const char* data, size_t size);
inline void StreamWrite(OutputStream& stream, const std::string& text) {
  StreamWrite(stream, text.data(), text.size());
}

// Writes out the buffer. False (with `error` set) when a write failed.
bool StreamFlush(OutputStream& stream);

struct OutputFile {
  std::string target;
  std::string temporary;  // empty when the target is written in place
  OutputStream stream;
};

// Creates the temporary file beside `target`. A target that exists and is
// not a regular file (a terminal, a pipe, /dev/null) is written in place.
// On failure returns false and a message naming the target and the reason.
bool OutputOpen(const std::string& target, OutputFile& file, std::string* error);

// Flushes, closes and renames the temporary file over the target. On
// failure the temporary file is removed and a message is returned.
bool OutputCommit(OutputFile& file, std::string* error);

// Closes and removes the temporary file (after an error elsewhere).
void OutputAbandon(OutputFile& file);
