// Failed writes and a lack of memory, the same in every program.
#include "support/endings.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "support/signal_action.h"

namespace {

// What the terminate handler needs, set before it can run.
const char* g_program = "";
void (*g_before)() = nullptr;

// Whether the memory there is would not even hold a thrown exception.
bool NoRoomForAnException() {
  void* probe = std::malloc(256);
  std::free(probe);
  return probe == nullptr;
}

[[noreturn]] void OnTerminate() {
  bool out_of_memory = false;
  if (std::exception_ptr escaped = std::current_exception()) {
    try {
      std::rethrow_exception(escaped);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    } catch (...) {
    }
  } else {
    // A std::bad_alloc whose own exception object found no memory (nor
    // room in the run time's reserve, itself set aside at the start) ends
    // here with no exception.
    out_of_memory = NoRoomForAnException();
  }
  if (!out_of_memory) std::abort();
  if (g_before != nullptr) g_before();
  WriteOutOfMemoryLine();
  // Not exit: another thread may be running, and the exit steps would
  // need the memory there is none of.
  _exit(1);
}

}  // namespace

void IgnoreWriteSignals() {
  SetSignalAction(SIGPIPE, SIG_IGN);
  SetSignalAction(SIGXFSZ, SIG_IGN);
}

void EndOnOutOfMemory(const char* program, void (*before)()) {
  g_program = program;
  g_before = before;
  std::set_terminate(OnTerminate);
}

void WriteOutOfMemoryLine() {
  char line[128];
  const char kTail[] = ": out of memory\n";
  size_t length = std::strlen(g_program);
  if (length > sizeof line - sizeof kTail) length = sizeof line - sizeof kTail;
  std::memcpy(line, g_program, length);
  std::memcpy(line + length, kTail, sizeof kTail - 1);
  ssize_t written = write(STDERR_FILENO, line, length + sizeof kTail - 1);
  (void)written;  // nothing more can be said
}
