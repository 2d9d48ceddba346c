// Setting and asking a signal's action.
#include "support/signal_action.h"

#include <signal.h>

bool SetSignalAction(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return sigaction(signal_number, &action, nullptr) == 0;
}

bool SignalIgnored(int signal_number) {
  struct sigaction action;
  // A null new action only asks and changes nothing; if the call fails, && stops before the
  // unfilled `action` is read, giving false.
  return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}
