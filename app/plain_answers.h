// The requests answered on the standard output as plain text, before any
// console is opened: "--version", and the help pages when the standard
// output is not a terminal (so that `zemta -h | less` works and leaves the
// terminal to the pager).
#pragma once

// When the arguments ask for one of these answers, writes it and sets
// `status` to the exit status to end with; returns true. Otherwise returns
// false and writes nothing.
bool AnswerWithoutConsole(int argc, const char* const* argv, bool stdout_is_terminal,
                          int& status);
