// Reads a depth map one line at a time from a ByteSource. A line ends at
// CR (one LF right after it belongs to the same line end), at a bare LF, or
// at character 26, which also ends the file. Of a longer line the first 255
// characters are kept and the rest is skipped.
#pragma once

#include <string>

#include "support/byte_source.h"
#include "support/file_identity.h"

constexpr int kMaxLineLength = 255;

// Opens the map for reading: "-" and an empty name are the standard input;
// any other name is opened as it is (FindMapFile in support/directory.h
// finds the name to give). Directories are refused, and so is a terminal
// (ENOTTY), whether named or as the standard input. Returns 0 or the error
// code.
int DepthMapOpen(ByteSource& map, const std::string& path);

// Whether the map is at its end. Returns 0 or the error code of the read.
int DepthMapAtEnd(ByteSource& map, bool& at_end);

// Reads one line (at most 255 characters kept) and moves to the start of the
// next. Returns 0 or the error code; `length` holds what was read either way.
int DepthMapReadLine(ByteSource& map, char* line, int& length);

// What comes after the line just read, looked at without taking it.
enum class NextLine {
  kEnd,            // the map ends (character 26, or nothing more)
  kRow,            // another row
  kBreakThenEnd,   // a frame break (support/frame_map.h), then the end
  kBreakThenMore,  // a frame break, and more of the map after it
};

// Looks at the next line's first bytes (at most four, read ahead as
// needed). Returns 0 or the error code of a read; `next` is kRow then.
int DepthMapLookAhead(ByteSource& map, NextLine& next);

// The device and inode of the open map, for telling whether another name is
// the same file; not regular when the map is no regular file.
FileIdentity DepthMapIdentity(const ByteSource& map);
