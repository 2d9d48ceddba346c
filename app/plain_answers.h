// What the program answers before any console is opened, so that it
// reaches the shell and never the program's screen: "--version" and the
// help pages as plain text on the standard output when it is not a
// terminal (so that `zemta -h | less` works and leaves the terminal to the
// pager); on the standard error, an option given where the output name
// belongs, a -c message holding a control character, and a warning for each
// argument the command line ignores.
#pragma once

// When the arguments ask for one of these answers, give an option in place
// of the output name or a message that cannot be used, writes the answer
// (or the one line that says what is wrong) and sets `status` to the exit
// status to end with (0, or 2 for those mistakes); returns true. Otherwise
// writes the warnings, if any, to the standard error and returns false: the
// program goes on.
bool AnswerWithoutConsole(int argc, const char* const* argv, bool stdout_is_terminal, int& status);
