// The output file of a picture, written through a block buffer
// (support/buffered_writer.h) so that a picture costs a system call per
// 256 KiB, not per column. Past the block the buffer has room for a line
// built in place, so that the generator's file lines need no copy. The
// bytes go in with the buffered writer's calls on `stream`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/buffered_writer.h"
#include "support/file_identity.h"
#include "support/replacing_file.h"

// What one write to the file sends: large enough that the system calls
// hardly count, small enough to stay in the processor's cache.
constexpr size_t kAnsiBlock = 1 << 18;
// The room past the written bytes for a line built in place.
constexpr size_t kAnsiLineRoom = 512;

struct AnsiWriter {
  // The bytes on their way to the file, kAnsiBlock at a time with
  // kAnsiLineRoom past them; its descriptor is the file's.
  BufferedWriter stream;
  bool owns_fd;  // false for the standard output
  // The named output, put in its place by AnsiFinish (see
  // support/replacing_file.h); unused for the standard output.
  ReplacingFile file;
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

// Writes out what is buffered, closes the output and, for a picture written
// through a temporary file, renames it over its target. Returns 0 or the
// error; on an error the temporary file is removed and the target is left
// as it was.
int AnsiFinish(AnsiWriter& writer);

// Closes the output of a picture that was not completed: a temporary file
// is removed, so that the target is left as it was.
void AnsiAbandon(AnsiWriter& writer);
