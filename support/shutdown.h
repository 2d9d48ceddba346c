// Start-up and shutdown of the program, and the run-time error stop: the one
// place where the program ends.
#pragma once

struct Console;

// Records the terminal mode and the current directory, makes the directory
// that holds the program file current, and registers SupportShutDown to run
// at every end of the program. `argv0` is the fallback for the program's path.
void SupportStartUp(Console& console, const char* argv0);

// Returns to the start directory and restores the start-up terminal mode.
// Runs at most once, whatever ends the program.
void SupportShutDown();

// Ends the program at once after an operation that is not status-tested
// failed: the shutdown runs, then "Runtime error NNN at WHERE." is reported
// and the program exits with `status`.
[[noreturn]] void RunTimeError(int status, const char* where);
