// Start-up and shutdown of the program, and the run-time error stop: the one
// place where the program ends.
//
// SupportStartUp runs once, after the console is ready and before the program
// entry. From then on every end of the program (the normal end, the Ctrl-C
// stop, an end signal, a run-time error stop) runs SupportShutDown, which
// hands the terminal back through the restore step the start-up was given,
// exactly once. This layer knows nothing of the console: the restore step is
// all it holds of it.
#pragma once

#include <functional>

// The status of a run-time error stop after a write or a close that failed.
constexpr int kRunTimeWriteError = 101;

// Keeps `restore` as the shutdown's one step, ignores SIGPIPE and SIGXFSZ
// for the whole process (a write to a closed pipe or past the file-size limit
// then fails with EPIPE or EFBIG, like any other failed write), and registers
// SupportShutDown to run at every end of the program. Runs before any helper
// thread starts. The working directory stays the one the program was started
// in, so that relative names mean what they mean to the shell.
void SupportStartUp(std::function<void()> restore);

// Runs the restore step. Runs at most once, whatever ends the program; does
// nothing before SupportStartUp.
void SupportShutDown();

// Ends the program with `status`. A status of 128 + a signal number (an end
// signal the console acted on) ends it by that signal after the shutdown, as
// shells and make expect of a program a signal stopped; any other status is
// the exit status of a normal end.
[[noreturn]] void SupportExit(int status);

// Sends the calling thread `signal_number` with its default action, unblocked:
// for most signals the end of the process. Async-signal-safe, so that a
// signal handler may end the process by the signal it caught.
void RaiseByDefault(int signal_number);

// Ends the program at once after an operation that is not status-tested
// failed: the shutdown runs (unless the failure arose inside it), then
// "Runtime error NNN at WHERE." goes to the standard error stream, the
// standard streams are flushed and the program exits with `status` without
// running any other exit step. `where` names the failed operation, for
// example RunTimeError(101, "ShowUsage").
[[noreturn]] void RunTimeError(int status, const char* where);
