// The command line of zemta-map and zemta-view, read by getopt_long: short
// options with their value attached or as the next argument, long options
// with "=value" or the value as the next argument (a long option may be
// shortened while it stays unambiguous), and "--" ending the options.
// Options and operands are taken in the order given, so options may follow
// the file names.
//
// A short option whose value may be left out ("c::") takes it attached, or
// as the next argument when that does not begin with "-"; otherwise its
// value is empty. zemta-map reads zemta's options so: "-w60" and "-w 60"
// alike, and "-c" alone as zemta's empty message.
#pragma once

#include <getopt.h>

#include <string>
#include <vector>

// The code of an operand among the items read.
constexpr int kOperand = 1;

struct CommandItem {
  int code;           // the option's code (getopt_long's), or kOperand
  std::string value;  // the option's value, or the operand
};

// Reads argv[1] on: `shorts` lists the short options as getopt does ("o:"
// for one with a value, "c::" for one whose value may be left out),
// `longs` the long ones, ended by a zero entry. False for an unknown
// option, an ambiguous abbreviation, a missing value or a value given to an
// option that takes none, with `error` the one line that names the option
// as given, escaped for the terminal; `items` then holds those read before.
bool ReadCommandItems(int argc, const char* const* argv, const char* shorts, const option* longs,
                      std::vector<CommandItem>& items, std::string& error);
