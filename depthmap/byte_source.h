// An input read front to back from a file or the standard input, whose
// first bytes can be looked at before a decoder takes over: the format is
// told by content, so a pipe must not lose what was looked at.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct ByteSource {
  std::FILE* file = nullptr;
  bool owns_file = false;
  unsigned char peeked[32];
  size_t peeked_length = 0;
  size_t peeked_position = 0;
  int read_error = 0;  // errno of a failed read, 0 when none
};

// Opens `path` for reading ("-" or an empty name is the standard input).
// Directories are refused. Returns 0 or the errno of the failure.
int ByteSourceOpen(ByteSource& source, const std::string& path);

// Makes `file` the source without taking ownership.
void ByteSourceAttach(ByteSource& source, std::FILE* file);

void ByteSourceClose(ByteSource& source);

// Up to sizeof(peeked) first bytes, kept for the reads that follow.
// Call before any read. Returns how many bytes there are.
size_t ByteSourcePeek(ByteSource& source);

// Reads up to `size` bytes; fewer only at the end or on an error (then
// read_error is set).
size_t ByteSourceRead(ByteSource& source, void* buffer, size_t size);
