// Where the viewer's outputs go: each a buffered writer on a file
// descriptor that keeps the first write error (support/buffered_writer.h),
// and output files that replace their target only once complete
// (support/replacing_file.h), so that a failed run never leaves a
// half-written file in the target's place.
#pragma once

#include <cstddef>
#include <string>

#include "support/buffered_writer.h"
#include "support/replacing_file.h"

// What the viewer's writers buffer before a write: a megabyte.
constexpr size_t kOutputBuffer = size_t{1} << 20;

struct OutputFile {
  std::string name;  // as given, for messages
  ReplacingFile file;
  BufferedWriter stream;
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
