// "--version", the help pages as plain text on the standard output, and the
// command line's complaints on the standard error.
#include "app/plain_answers.h"

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/usage.h"
#include "support/shutdown.h"

#ifndef ZEMTA_VERSION
#error "the build defines ZEMTA_VERSION from the project's version"
#endif

bool AnswerWithoutConsole(int argc, const char* const* argv, bool stdout_is_terminal, int& status) {
  if (argc < 2) return false;
  // The standard output is the console of these answers; a console write
  // that fails ends the program.
  if (VersionRequested(argv[1])) {
    bool written =
        std::fprintf(stdout, "zemta %s\n", ZEMTA_VERSION) > 0 && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written) RunTimeError(kRunTimeWriteError, "ShowVersion");
  } else if (UsageRequested(argv[1])) {
    // The other arguments are not looked at.
    if (stdout_is_terminal) return false;
    if (!PrintUsage(stdout)) RunTimeError(kRunTimeWriteError, "ShowUsage");
  } else if (const std::string misplaced = MisplacedFirstArgument(argc, argv); !misplaced.empty()) {
    std::fprintf(stderr, "zemta: %s\n", misplaced.c_str());
    status = 2;
    return true;
  } else if (const std::string missing = MissingOutputName(argc, argv); !missing.empty()) {
    std::fprintf(stderr, "zemta: %s\n", missing.c_str());
    status = 2;
    return true;
  } else if (const std::string refused = RefusedMessage(argc, argv); !refused.empty()) {
    std::fprintf(stderr, "zemta: %s\n", refused.c_str());
    status = 2;
    return true;
  } else {
    // Here, before the terminal shows the program's screen, they stay on
    // the shell's screen, above the program's own.
    for (const std::string& warning : CommandLineWarnings(argc, argv)) {
      std::fprintf(stderr, "zemta: %s\n", warning.c_str());
    }
    return false;
  }
  status = 0;
  return true;
}
