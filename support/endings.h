// The endings the three programs share when a write fails or memory runs
// out: a failed write is an error the program reports like any other (no
// signal ends it), and a lack of memory is one line and status 1 (never an
// abort and its core).
#pragma once

// Ignores SIGPIPE and SIGXFSZ for the whole process, so that a write to a
// pipe whose reader has gone, or past the file-size limit (ulimit -f),
// fails with EPIPE or EFBIG, which the program reports ("Broken pipe",
// "File too large"), instead of ending it silently. Runs before any helper
// thread starts.
void IgnoreWriteSignals();

// From now on an exception that nobody catches, on any thread, ends the
// program: a std::bad_alloc with "PROGRAM: out of memory" on the standard
// error and status 1, after `before` (when not null: it must be safe to run
// on any thread, at any moment); so does a std::bad_alloc that could not
// even be thrown for lack of memory. Any other exception aborts, as
// without this. `program` must outlive the program (a literal). Called
// first thing in main.
void EndOnOutOfMemory(const char* program, void (*before)());

// Writes "PROGRAM: out of memory" (the name given to EndOnOutOfMemory) and
// a line end to the standard error in one write, allocating nothing.
void WriteOutOfMemoryLine();
