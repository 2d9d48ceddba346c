// An input read front to back from a file or the standard input, whose
// first bytes can be looked at before a decoder takes over: the format is
// told by content, so a pipe must not lose what was looked at. Bytes that
// someone else read ahead can be handed back the same way.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// How many first bytes a look takes (a PNG's signature and header chunk).
constexpr size_t kPeekLength = 32;

struct ByteSource {
  std::FILE* file = nullptr;
  bool owns_file = false;
  std::string prefix;  // read ahead: handed out before the file's next bytes
  size_t prefix_position = 0;
  int read_error = 0;  // errno of a failed read, 0 when none
};

// Opens `path` for reading ("-" or an empty name is the standard input).
// Directories are refused. Returns 0 or the errno of the failure.
int ByteSourceOpen(ByteSource& source, const std::string& path);

// Makes `file` the source, its `prefix` coming first; `owns` closes the
// file with the source.
void ByteSourceAttach(ByteSource& source, std::FILE* file, bool owns, std::string prefix = {});

void ByteSourceClose(ByteSource& source);

// Makes the first kPeekLength bytes (fewer in a shorter file) available
// in `prefix` without consuming them. Call before any read. Returns how
// many there are.
size_t ByteSourcePeek(ByteSource& source);

inline const unsigned char* ByteSourcePeeked(const ByteSource& source) {
  return reinterpret_cast<const unsigned char*>(source.prefix.data());
}

// Reads up to `size` bytes; fewer only at the end or on an error (then
// read_error is set).
size_t ByteSourceRead(ByteSource& source, void* buffer, size_t size);
