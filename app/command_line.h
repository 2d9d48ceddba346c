// What zemta's command line says besides the settings it sets (those are
// read by ParseCommandLine, app/program.h): the arguments it ignores or
// reads as a default, and an option written where the output name belongs.
#pragma once

#include <string>
#include <vector>

// Whether an argument is one of zemta's options: one whose first two
// characters name a short option in either case (-p -w -s -f -t -c), one of
// the long options (--seed, --title, --author, --group, alone or with
// "=value"; --cross-eyed and --steady alone), "-h", "--help" or
// "--version". "-" alone
// is a name.
bool IsProgramOption(const std::string& argument);

// When the second argument is an option, so that no output name was given,
// the line that says so (the argument quoted and escaped, no "zemta: " and
// no line end); otherwise empty.
std::string MissingOutputName(int argc, const char* const* argv);

// When the first argument is one of zemta's options other than the help
// and the version (so that no map name was given), or a long option zemta
// does not know ("--width=60"), the line that says so, as above; otherwise
// empty. Any other first argument is the map's name.
std::string MisplacedFirstArgument(int argc, const char* const* argv);

// When a -c message holds a control character (below 32, or 127: ESC, CR,
// LF, character 26 ...), which no cell of a picture may hold, the line that
// refuses it, naming the argument (quoted and escaped) and the character;
// otherwise empty. No "zemta: " and no line end.
std::string RefusedMessage(int argc, const char* const* argv);

// One line for each argument after the two names that changes nothing (an
// unknown argument, a seed that is no number, a fusion value other than
// yes or no) and for each number that cannot be read, which sets the
// default. The arguments are quoted and escaped; no "zemta: ", no line end.
std::vector<std::string> CommandLineWarnings(int argc, const char* const* argv);
