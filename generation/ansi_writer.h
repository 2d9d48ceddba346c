// The output file of a picture, written through a block buffer so that a
// picture costs a system call per 64 KiB, not per column.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

struct AnsiWriter {
  int fd;
  bool owns_fd;  // false for the standard output
  size_t length;
  char buffer[1 << 16];
};

// Creates or truncates the file; an empty name is the standard output.
// A name that is the same file as the depth map (same device and inode) is
// refused with EEXIST, before anything is truncated. Returns 0 or the error.
int AnsiCreate(AnsiWriter& writer, const std::string& path, bool have_input,
               unsigned long input_device, unsigned long input_inode);

// Whether `count` bytes go into the buffer without a block write, so that
// writing them cannot fail.
inline bool AnsiFits(const AnsiWriter& writer, size_t count) {
  return count <= sizeof(writer.buffer) - writer.length;
}

// Appends bytes through the block writes. Returns 0, or the error code of a
// block write that failed (that block is lost).
int AnsiWriteBlocks(AnsiWriter& writer, const char* bytes, size_t count);

// Appends bytes. Returns 0, or the error code of a block write that failed
// (that block is lost). Inline: it runs once per file line, and most calls
// only copy into the buffer.
inline int AnsiWrite(AnsiWriter& writer, const char* bytes, size_t count) {
  if (!AnsiFits(writer, count)) return AnsiWriteBlocks(writer, bytes, count);
  std::memcpy(writer.buffer + writer.length, bytes, count);
  writer.length += count;
  return 0;
}

// Appends the line end CR LF.
inline int AnsiLineEnd(AnsiWriter& writer) { return AnsiWrite(writer, "\r\n", 2); }

// Writes out whatever is buffered. Returns 0 or the error code.
int AnsiFlush(AnsiWriter& writer);

// Closes the file (the standard output stays open). Returns 0 or the error.
int AnsiClose(AnsiWriter& writer);
