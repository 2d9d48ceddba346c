// The input reader of the terminal console: keys read as bytes straight
// from the terminal, without blocking, and turned into PC keys by the key
// decoder on the monotonic clock. They are waited for with poll() on the
// terminal and on the signal wake-up pipe, so that Ctrl-C, SIGTERM, SIGHUP
// and a resize are seen at once. ncurses reads nothing.
#pragma once

#include <string>

#include "console/console.h"
#include "console/key_decoder.h"

struct TerminalInput {
  int fd;
  KeyDecoder decoder;
};

// Starts reading the terminal on `fd`. The decoder reads the usual
// sequences of xterm-like terminals, the Linux console and rxvt, and the
// key strings `capability` gives for the names of the terminal's own
// description (empty for a key it lacks), which win where the two differ.
void TerminalInputStart(TerminalInput& input, int fd, std::string (*capability)(const char* name));

// The next key, without waiting. False when none can be told yet.
bool TerminalInputRead(TerminalInput& input, Key& key);

// Sleeps until the terminal has input, a signal wakes the program, or bytes
// held by the decoder (a lone Esc, say) are due to be taken as they stand.
// True when the terminal has gone away instead.
bool TerminalInputWaitHungUp(TerminalInput& input);

// Forgets every key typed but not yet read: the decoder's bytes and, with
// `terminal_too`, what the terminal holds.
void TerminalInputDrop(TerminalInput& input, bool terminal_too);
