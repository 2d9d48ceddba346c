// "--version" and the help pages as plain text on the standard output.
#include "app/plain_answers.h"

#include <cstdio>
#include <cstring>

#include "app/usage.h"
#include "support/shutdown.h"

#ifndef ZEMTA_VERSION
#error "the build defines ZEMTA_VERSION from the project's version"
#endif

bool AnswerWithoutConsole(int argc, const char* const* argv, bool stdout_is_terminal,
                          int& status) {
  if (argc < 2) return false;
  // The standard output is the console of these answers; a console write
  // that fails ends the program.
  if (std::strcmp(argv[1], "--version") == 0) {
    bool written = std::fprintf(stdout, "zemta %s\n", ZEMTA_VERSION) > 0 &&
                   std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written) RunTimeError(kRunTimeWriteError, "ShowVersion");
  } else if (UsageRequested(argv[1]) && !stdout_is_terminal) {
    if (!PrintUsage(stdout)) RunTimeError(kRunTimeWriteError, "ShowUsage");
  } else {
    return false;
  }
  status = 0;
  return true;
}
