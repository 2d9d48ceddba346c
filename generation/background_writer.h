// Sends blocks of the output file to the system on a thread of its own, so
// that the generator makes the next block while the last one is written.
// One block is in flight at a time; its outcome comes back when the next one
// is handed over, or at the wait.
#pragma once

#include <cstddef>
#include <memory>

struct BackgroundWriter;

struct BackgroundWriterStop {
  void operator()(BackgroundWriter* writer) const;
};
using BackgroundWriterHandle = std::unique_ptr<BackgroundWriter, BackgroundWriterStop>;

// Writes all `count` bytes to `fd`, again after an interruption. Returns 0
// or the error code (EIO when the system takes no bytes without an error).
int WriteAll(int fd, const char* bytes, size_t count);

// Starts the thread for `fd`; an empty handle when no thread can be made.
// The thread takes none of the signals the program acts on (they stay with
// the thread that reads the flags), except SIGPIPE, which comes from its
// own writes.
BackgroundWriterHandle StartBackgroundWriter(int fd);

// Waits until the block in flight, if any, is written, then hands this one
// over; its bytes must stay as they are until the next call. Returns the
// outcome of the block before (0 or the error code).
int BackgroundSend(BackgroundWriter& writer, const char* bytes, size_t count);

// Waits until the block in flight, if any, is written. Returns its outcome.
int BackgroundWait(BackgroundWriter& writer);
