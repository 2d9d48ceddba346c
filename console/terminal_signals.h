// The signals that concern the terminal, and the restore that a crash runs.
//
// Handlers only set flags and wake the key wait; the console acts on the
// flags at its next write or key read:
// - SIGINT (Ctrl-C, the PC's Ctrl-Break) sets g_console_break to
//   kConsoleBreakCtrlC, unless a break already waits;
// - SIGTERM and SIGHUP set g_console_break to ConsoleBreakForSignal of
//   their number (the first of them decides, over a Ctrl-C); the
//   console then ends the program, which gives the terminal back and dies by
//   that signal. Should the program not get there within two seconds
//   (blocked reading a pipe, or writing to a terminal that takes no more
//   output), a watchdog alarm restores the terminal and lets the signal end
//   the process;
// - SIGWINCH marks the terminal as resized;
// - SIGTSTP (Ctrl-Z) gives the terminal back and stops the process; on
//   SIGCONT the program's terminal mode is set again and the screen is to be
//   drawn anew.
// Every other signal whose default action ends the process (crashes,
// SIGQUIT, SIGUSR1 and the like, real-time signals) restores the terminal
// with async-signal-safe calls only (the saved terminal modes and a
// precomputed string of escape sequences, written without waiting), then ends
// the process by the signal's default action. Signals the parent process set
// to be ignored stay ignored. SIGPIPE and SIGXFSZ are not handled here: the
// program ignores them, so that a failed write is an error like any other.
#pragma once

#include <termios.h>

#include <string>

// Makes the wake-up pipe, if it is not there yet. False when it cannot be
// made (errno tells why).
bool TerminalSignalsMakeWakePipe();

// Installs the handlers for the terminal on `fd`, which `saved` and
// `restore_text` (escape sequences that leave the program's screen) put back
// as it was, and which `program` (the program's terminal modes) takes again
// after a stop. Returns false when the wake-up pipe cannot be made (errno
// tells why).
bool TerminalSignalsInstall(int fd, const termios& saved, const termios& program, const std::string& restore_text);

// The restore a crash runs, callable from any thread at any time: the
// saved modes and the restore text, written without waiting, when the
// terminal is in the program's mode.
void TerminalSignalsRestoreNow();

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

// Whether the process was stopped and continued since the last call: the
// terminal's screen is then the shell's, to be drawn anew.
bool TerminalSignalsTakeContinue();

// Brackets the giving back of the terminal on the program's thread, whose
// writes block while the terminal takes no output. Should it take longer
// than the watchdog's two seconds, the terminal is given up: its modes and
// the restore text are tried once more without waiting, and its descriptor
// then leads nowhere (/dev/null), so that the blocked write returns and the
// program can end.
void TerminalSignalsGuardRestore(bool on);

// Whether the terminal was given up so.
bool TerminalSignalsGaveUp();
