// Signal dispositions, set the one way the program sets them: the start-up
// (SIGPIPE and SIGXFSZ ignored), the end by a signal's default action, and
// the terminal's handlers.
#pragma once

// What `signal_number` does from now on: `handler` (a function, SIG_IGN or
// SIG_DFL) with `flags` (SA_RESTART, SA_RESETHAND, ...), no other signal
// blocked while a handler runs. Async-signal-safe, so that a handler may set
// its own signal's action again. False when the system refuses (errno tells
// why).
bool SetSignalAction(int signal_number, void (*handler)(int), int flags = 0);

// Whether the signal is ignored, as the parent process may have left it
// (nohup ignores SIGHUP).
bool SignalIgnored(int signal_number);
