// The output file of a picture, written through a block buffer so that a
// picture costs a system call per 64 KiB, not per column.
#pragma once

#include <cstddef>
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

// Appends bytes. Returns 0, or the error code of a block write that failed
// (that block is lost).
int AnsiWrite(AnsiWriter& writer, const char* bytes, size_t count);

// Appends the line end CR LF.
int AnsiLineEnd(AnsiWriter& writer);

// Writes out whatever is buffered. Returns 0 or the error code.
int AnsiFlush(AnsiWriter& writer);

// Closes the file (the standard output stays open). Returns 0 or the error.
int AnsiClose(AnsiWriter& writer);
