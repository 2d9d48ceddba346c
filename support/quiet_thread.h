// Helper threads of the program. Every signal the program acts on by a flag
// (Ctrl-C, the end signals, the watchdog's alarm, a resize) must reach the
// program's own thread, which looks at the flags: a helper thread blocks
// them. It keeps the signals its own faults raise (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT), and SIGPIPE and SIGXFSZ, which its own writes may raise:
// the program ignores both, and an ignored signal that is not blocked is
// dropped at once, so the write just fails (EPIPE, EFBIG).
#pragma once

#include <functional>
#include <thread>

// Starts `run` on a new thread, stored in `thread`, named `name` (at most
// 15 characters) for tools that list threads. False when the system can
// make no thread; `thread` is then left empty.
bool StartQuietThread(std::thread& thread, const char* name, std::function<void()> run);
