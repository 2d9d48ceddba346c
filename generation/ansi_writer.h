// The output file of a picture, written through a block buffer so that a
// picture costs a system call per 256 KiB, not per column. Past the block
// the buffer has room for a line built in place, so that the generator's
// file lines need no copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/file_identity.h"
#include "support/replacing_file.h"

// What one write to the file sends: large enough that the system calls
// hardly count, small enough to stay in the processor's cache.
constexpr size_t kAnsiBlock = 1 << 18;
// The room past the written bytes for a line built in place.
constexpr size_t kAnsiLineRoom = 512;

struct AnsiWriter {
  int fd;
  bool owns_fd;    // false for the standard output
  bool may_block;  // a pipe, a terminal, a socket: a write may wait for ever
  int cancel_fd;   // readable when the picture is stopped, or -1
  // The named output, put in its place by AnsiFinish (see
  // support/replacing_file.h); unused for the standard output.
  ReplacingFile file;
  uint64_t sent;  // bytes sent to the file so far
  size_t length;  // written, not yet sent: at most kAnsiBlock between calls
  char buffer[kAnsiBlock + kAnsiLineRoom];
};

// Opens the picture's output; "-" and an empty name are the standard
// output, any other name is written where it says. A name (or the standard
// output) that is the same file as the depth map `input`
// (support/file_identity.h) is refused with EEXIST. A regular file (or a name not yet taken) is not touched
// until AnsiFinish: the picture goes to a temporary file in the same
// directory, which has no name before it is complete where the file system
// allows (a program ended by any signal then leaves nothing of it), and
// which takes the owner, group and mode of the file it replaces
// (a new file's mode is 0666 less the umask). A symbolic link is followed,
// so that the file it points to is replaced and the link kept. A file the
// program may not write is refused (EACCES). A file whose owner or group
// the program cannot give the replacement (EPERM), or one in a directory
// that takes no new file (EACCES), is refused too, the reason in
// `file.refusal`. Devices, pipes, sockets and names that lead into /proc
// (/dev/stdout) are written straight to. A terminal, named or as the
// standard output, is refused with ENOTTY. Returns 0 or the error.
int AnsiCreate(AnsiWriter& writer, const std::string& path, const FileIdentity& input);

// How many bytes have been written, sent or not.
inline uint64_t AnsiWritten(const AnsiWriter& writer) { return writer.sent + writer.length; }

// Writes out what is buffered, closes the output and, for a picture written
// through a temporary file, renames it over its target. Returns 0 or the
// error; on an error the temporary file is removed and the target is left
// as it was.
int AnsiFinish(AnsiWriter& writer);

// Closes the output of a picture that was not completed: a temporary file
// is removed, so that the target is left as it was.
void AnsiAbandon(AnsiWriter& writer);

// Whether `count` bytes go into the buffer without a block write, so that
// writing them cannot fail.
inline bool AnsiFits(const AnsiWriter& writer, size_t count) { return count <= kAnsiBlock - writer.length; }

// Where a line may be built in place: right after the written bytes, with
// kAnsiLineRoom bytes of room. Any other write overwrites it.
inline char* AnsiLineStart(AnsiWriter& writer) { return writer.buffer + writer.length; }

// AnsiCommit for bytes that pass the block.
int AnsiCommitBlocks(AnsiWriter& writer, size_t count);

// Counts `count` bytes built at AnsiLineStart as written, exactly as
// AnsiWrite of those bytes would: when they pass the block, the block is
// sent and the rest moves to the front. Returns 0, or the error code of the
// block write (that block is lost).
inline int AnsiCommit(AnsiWriter& writer, size_t count) {
  if (!AnsiFits(writer, count)) return AnsiCommitBlocks(writer, count);
  writer.length += count;
  return 0;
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
