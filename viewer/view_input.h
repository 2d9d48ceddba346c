// The picture zemta-view reads, and the SAUCE record at its end. The record
// gives the width every row is shown at and tells where the picture ends,
// so it is read before any of the picture is replayed: from the end of a
// regular file, and from any other input (a pipe, a terminal) once all of
// it is kept, in memory up to a bound and past it in an unnamed temporary
// file. A file and the same bytes through a pipe are shown alike, and the
// record is never replayed as part of the picture, whether character 26
// stands in front of it or not.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How much of a piped picture is kept where: in memory up to `memory`
// bytes, then in a temporary file up to `most` bytes in all, so that an
// endless input (a device, a program that never stops) cannot fill the
// folder; a larger picture is to be given as a file.
struct ViewKeptBounds {
  size_t memory = 8u << 20;
  uint64_t most = 1ull << 30;
};

struct ViewInput {
  int fd = -1;                 // where the picture is read from; -1 when it is kept in memory
  bool owned = false;          // fd is the temporary file, closed by ViewInputClose
  std::vector<uint8_t> kept;   // a piped picture kept in memory
  size_t kept_read = 0;        // how much of it is read
  uint64_t left = UINT64_MAX;  // bytes of the picture still to be read
  int columns = 0;             // the record's width (1..80), 0 without one
  std::string title;           // the record's title in code page 437, empty without one
};

// Takes the input open on `fd`: a regular file of `size` bytes (`regular`),
// whose record is read from its end, or any other input, read to its end
// first and kept within `bounds` (the temporary file in $TMPDIR, or the
// system's folder for them). False with the reason when the input could
// not be read or kept.
bool ViewInputOpen(int fd, bool regular, uint64_t size, const ViewKeptBounds& bounds, ViewInput& input,
                   std::string* error);

// The next bytes of the picture, at most `size` of them, into `buffer`: the
// count, 0 at the picture's end (before the record), -1 with errno set when
// a read failed.
ssize_t ViewInputRead(ViewInput& input, uint8_t* buffer, size_t size);

// Closes the temporary file, if there is one.
void ViewInputClose(ViewInput& input);
