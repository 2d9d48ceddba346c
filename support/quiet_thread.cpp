// Helper threads that leave the program's signals to the program's thread.
#include "support/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

bool StartQuietThread(std::thread& thread, const char* name, std::function<void()> run) {
  // A new thread starts with the signal mask of the thread that makes it.
  sigset_t blocked, previous;
  sigfillset(&blocked);
  for (int s : {SIGPIPE, SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&blocked, s);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  bool started = true;
  try {
    thread = std::thread(std::move(run));
    pthread_setname_np(thread.native_handle(), name);
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}
