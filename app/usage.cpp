// The usage pages: the command line, its options and their values. The
// number lists are laid out so that each "]" stands in column 8 (left entry)
// or column 27 (right entry).
#include "app/usage.h"

#include <cstdio>
#include <cstring>

#include "console/widgets.h"
#include "support/shutdown.h"

namespace {

constexpr const char* kPageOne[] = {
    "",
    "Command line: ZEMTA <infile> <outfile> [-p, -w, -s, -f, -t, -c]",
    "",
    "-p : Set palette",
    "     Valid Palette numbers:",
    "",
    "      1] Default         2] Jungle",
    "      3] Fire            4] Water",
    "      5] Boys & Girls    6] Smoke",
    "      7] Lava Flow       8] Alpine Meadow",
    "      9] Civil War      10] Ice",
    "     11] Purple Haze    12] Day Glow",
    "     13] Christmas      14] Easter",
    "",
    "-w : Viewing Width",
    "     Default View Width = 79",
    "     Max = 80, Min = 30",
    "",
    "-s : Saving Width",
    "     Default Saving Width = 79",
    "     Max = 255, Min = 25",
    "",
};

constexpr const char* kPageTwo[] = {
    "-f : Fusion Xs",
    "     Options = Yes, No",
    "     Default Fusion X = No",
    "",
    "-t : Set character set",
    "     Valid character set numbers:",
    "",
    "      1] Ansi            2] ALPHA",
    "      3] alpha           4] AlPhA",
    "      5] Numeric         6] AlPhA-Ansi",
    "      7] ALPHA-Ansi      8] alpha-Ansi",
    "      9] AlPhA-Numeric  10] ALPHA-Numeric",
    "     11] alpha-Numeric  12] Everything",
    "",
    "-c(message) : Custom character set",
    "              Max length = 20 characters, Min length = 7 characters",
    "",
};

constexpr const char* kPrompt = "Press Any Key to Continue...";

// Writes the page's lines from the cursor down, then the prompt on the row
// after them, and waits for any key.
template <size_t N>
void ShowPage(Console& console, const char* const (&lines)[N]) {
  for (const char* line : lines) {
    PutText(console, line);
    NewLine(console);
  }
  WriteText(console, kPrompt);
  WaitKey(console);
}

template <size_t N>
void PrintPage(std::FILE* out, const char* const (&lines)[N]) {
  for (const char* line : lines) std::fprintf(out, "%s\n", line);
}

}  // namespace

bool UsageRequested(const char* argument) {
  return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

bool PrintUsage(std::FILE* out) {
  PrintPage(out, kPageOne);
  PrintPage(out, kPageTwo);
  return std::fflush(out) == 0 && !std::ferror(out);
}

void ShowUsage(Console& console) {
  if (!console.backend->Interactive()) {
    // The standard output stands in for the console here, and a console
    // write that fails ends the program.
    if (!PrintUsage(stdout)) RunTimeError(kRunTimeWriteError, "ShowUsage");
    return;
  }
  ShowPage(console, kPageOne);
  ClearScreen(console);
  ShowPage(console, kPageTwo);
}
