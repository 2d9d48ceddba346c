// The signals that concern the terminal, and the restore that a crash runs.
//
// Handlers only set flags and wake the key wait; the console acts on the
// flags at its next write or key read:
// - SIGINT (Ctrl-C, the PC's Ctrl-Break) sets g_console_break to 1;
// - SIGTERM and SIGHUP set g_console_break to 128 + the signal number, the
//   exit status the console then ends the program with (the shutdown runs
//   and restores the terminal). Should the program not get there within two
//   seconds (blocked reading a pipe, say), a watchdog alarm restores the
//   terminal and lets the signal end the process;
// - SIGWINCH marks the terminal as resized.
// Crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGPIPE)
// restore the terminal with async-signal-safe calls only (the saved terminal
// modes and a precomputed string of escape sequences), then end the process
// by the signal's default action. Signals the parent process set to be
// ignored stay ignored.
#pragma once

#include <termios.h>

#include <string>

// Installs the handlers for the terminal on `fd`, which `saved` and
// `restore_text` (escape sequences that leave the program's screen) put back
// as it was. Returns false when the wake-up pipe cannot be made.
bool TerminalSignalsInstall(int fd, const termios& saved, const std::string& restore_text);

// Puts the signal dispositions back as they were before the install.
void TerminalSignalsRemove();

// Whether a crash still has a terminal to restore: true while the terminal
// is in the program's mode.
void TerminalSignalsSetActive(bool active);

// The read end of the wake-up pipe: readable after any handled signal.
int TerminalSignalsWakeFd();

// Empties the wake-up pipe.
void TerminalSignalsDrainWake();

// Whether the terminal was resized since the last call.
bool TerminalSignalsTakeResize();
