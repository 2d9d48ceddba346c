// Reads a depth map one line at a time. A line ends at CR (one LF right
// after it belongs to the same line end), at a bare LF, or at character 26,
// which also ends the file. Of a longer line the first 255 characters are
// kept and the rest is skipped.
#pragma once

#include <cstddef>
#include <string>

#include "support/file_identity.h"

constexpr int kMaxLineLength = 255;

struct DepthMapReader {
  int fd;
  bool owns_fd;         // false for the standard input
  bool at_marker;       // character 26 was read: nothing follows
  bool may_block;       // a pipe, a terminal, a socket: a read may wait for ever
  int cancel_fd;        // readable when the picture is stopped, or -1
  size_t position;
  size_t length;
  char buffer[(1 << 16) + 1];  // one more for the sentinel after what was read
};

// Opens the map for reading: an empty name is the standard input. A name that
// does not exist is looked up in its directory ignoring letter case.
// Directories are refused, and so is a terminal (ENOTTY), whether named or
// as the standard input. Returns 0 or the error code.
int DepthMapOpen(DepthMapReader& reader, const std::string& path);

// Whether the map is at its end. Returns 0 or the error code of the read.
int DepthMapAtEnd(DepthMapReader& reader, bool& at_end);

// Reads one line (at most 255 characters kept) and moves to the start of the
// next. Returns 0 or the error code; `length` holds what was read either way.
int DepthMapReadLine(DepthMapReader& reader, char* line, int& length);

// A read from a map that may block (see `may_block`) also watches
// `cancel_fd`; once it is readable, the read gives up with ECANCELED.
inline void DepthMapSetCancel(DepthMapReader& reader, int cancel_fd) { reader.cancel_fd = cancel_fd; }

// Reads more of the map into the buffer, after the bytes waiting there, so
// that its first bytes can be looked at before any line is taken. `waiting`
// gets how many wait (unchanged: the map ends there). Returns 0 or the
// error code.
int DepthMapReadAhead(DepthMapReader& reader, size_t& waiting);

// The bytes read ahead and not yet taken.
inline const char* DepthMapWaitingBytes(const DepthMapReader& reader) { return reader.buffer + reader.position; }
inline size_t DepthMapWaitingCount(const DepthMapReader& reader) { return reader.length - reader.position; }

// From now on the map is `text`, a map made in memory, read by the same
// rules; what was being read is closed. Returns 0 or the error code.
int DepthMapUseText(DepthMapReader& reader, const std::string& text);

// Closes the map (the standard input stays open). Returns 0 or the error code.
int DepthMapClose(DepthMapReader& reader);

// The device and inode of the open map, for telling whether another name is
// the same file; not regular when the map is no regular file.
FileIdentity DepthMapIdentity(const DepthMapReader& reader);
