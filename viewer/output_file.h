// Where the viewer's outputs go: a buffered stream on a file descriptor that
// keeps the first write error, and output files that replace their target
// only once complete (support/replacing_file.h), so that a failed run never
// leaves a half-written file in the target's place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/replacing_file.h"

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
  std::string name;  // as given, for messages
  ReplacingFile file;
  OutputStream stream;
};

// Opens `target` for its new content. "-" is the standard output. A target
// that exists and is not a regular file (a terminal, a pipe, /dev/null) is
// written in place; a regular file that cannot be replaced safely is
// refused. On failure returns false and a message naming the target and
// the reason.
bool OutputOpen(const std::string& target, OutputFile& file, std::string* error);

// Flushes the stream and puts the file in the target's place. On failure
// the target is left as it was and a message is returned.
bool OutputCommit(OutputFile& file, std::string* error);

// Closes and removes the temporary file (after an error elsewhere).
void OutputAbandon(OutputFile& file);
