// Start-up and shutdown of the program, and the run-time error stop: the one
// place where the program ends.
//
// SupportStartUp runs once, after the console is ready and before the program
// entry. From then on every end of the program (the normal std::exit, the
// Ctrl-C stop, a signal the terminal turns into std::exit, a run-time error
// stop) runs SupportShutDown exactly once.
#pragma once

struct Console;

// The status of a run-time error stop after a write or a close that failed.
constexpr int kRunTimeWriteError = 101;

// Records the terminal mode and the current directory, makes the directory
// that holds the program file current, and registers SupportShutDown to run
// at every end of the program. `argv0` is the fallback for the program's path.
// The console must live until the program ends.
// When the program directory cannot be made current, this is a run-time
// error stop whose status is the system's error number.
void SupportStartUp(Console& console, const char* argv0);

// Returns to the start directory and restores the start-up terminal mode.
// Runs at most once, whatever ends the program; does nothing before
// SupportStartUp. When the start directory cannot be made current again,
// this is a run-time error stop and the terminal mode is left as it is.
void SupportShutDown();

// Ends the program at once after an operation that is not status-tested
// failed: the shutdown runs (unless the failure arose inside it), then
// "Runtime error NNN at WHERE." goes to the standard error stream, the
// standard streams are flushed and the program exits with `status` without
// running any other exit step. Callable from anywhere, the shutdown and the
// terminal backend included; `where` names the failed operation, for
// example RunTimeError(kRunTimeWriteError, "CloseOutput").
[[noreturn]] void RunTimeError(int status, const char* where);
