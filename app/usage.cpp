// The usage pages: the command line, its options and their values, the
// palette and character set lists and the ranges taken from the tables the
// program uses.
#include "app/usage.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "console/widgets.h"
#include "generation/settings.h"
#include "generation/stereogram.h"
#include "support/shutdown.h"

namespace {

// The shortest custom message that reads well: shorter ones repeat too
// often across a row to hide a shape.
constexpr int kShortestGoodMessage = 7;

// A two-column list of numbered names, "]" in column 8 (left entry) and
// column 27 (right entry), as the pages lay them out.
std::vector<std::string> NumberedList(int count, const char* (*name)(int)) {
  std::vector<std::string> lines;
  for (int left = 1; left <= count; left += 2) {
    char line[80];
    int n = std::snprintf(line, sizeof(line), "     %2d] %-15s", left, name(left));
    if (left + 1 <= count)
      std::snprintf(line + n, sizeof(line) - static_cast<size_t>(n), "%2d] %s", left + 1, name(left + 1));
    std::string text = line;
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  return lines;
}

std::string Format(const char* format, int a, int b = 0) {
  char line[80];
  std::snprintf(line, sizeof(line), format, a, b);
  return line;
}

std::vector<std::string> PageOne() {
  std::vector<std::string> page = {
      "",
      "Command line: ZEMTA <infile> <outfile> [-p, -w, -s, -f, -t, -c]",
      "",
      "-p : Set palette",
      "     Valid Palette numbers:",
      "",
  };
  for (std::string& line : NumberedList(kPaletteCount, PaletteName)) page.push_back(line);
  const std::string widths[] = {
      "",
      "-w : Viewing Width",
      Format("     Default View Width = %d", kDefaultViewWidth),
      Format("     Max = %d, Min = %d", kMaxViewWidth, kMinViewWidth),
      "",
      "-s : Saving Width",
      Format("     Default Saving Width = %d", kDefaultSaveWidth),
      Format("     Max = %d, Min = %d", kMaxSaveWidth, kMinSaveWidth),
      "",
  };
  page.insert(page.end(), std::begin(widths), std::end(widths));
  return page;
}

std::vector<std::string> PageTwo() {
  std::vector<std::string> page = {
      "-f : Fusion Xs",
      "     Options = Yes, No",
      "     Default Fusion X = No",
      "",
      "-t : Set character set",
      "     Valid character set numbers:",
      "",
  };
  // Set 13, the custom message, has its own option.
  for (std::string& line : NumberedList(kCustomCharacterSet - 1, CharacterSetName)) page.push_back(line);
  const std::string rest[] = {
      "",
      "-c(message) : Custom character set",
      Format("              Max length = %d characters, Min length = %d characters", kMaxStartSeparation,
             kShortestGoodMessage),
      "",
      "--seed <n> : Random seed, the same picture for the same seed and options",
      "             Max = 4294967295, Min = 0, Default = the clock",
      "--cross-eyed : Drawn for crossed eyes, Default = for eyes looking through",
      "--title <t>, --author <a>, --group <g> : SAUCE record after the picture",
      "             Max length = 35, 20, 20 characters, Default = no record",
      "-h, --help : These pages                 --version : The version",
      "--steady : A frame map's frames from one strip, Default = fresh dots",
  };
  page.insert(page.end(), std::begin(rest), std::end(rest));
  return page;
}

// Writes the page's lines from the cursor down, then the prompt on the row
// after them, and waits for any key.
void ShowPage(Console& console, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    PutText(console, line);
    NewLine(console);
  }
  WriteText(console, kPressAnyKey);
  WaitKey(console);
}

void PrintPage(std::FILE* out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
}

}  // namespace

bool UsageRequested(const char* argument) {
  return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

bool VersionRequested(const char* argument) { return std::strcmp(argument, "--version") == 0; }

bool PrintUsage(std::FILE* out) {
  PrintPage(out, PageOne());
  PrintPage(out, PageTwo());
  return std::fflush(out) == 0 && !std::ferror(out);
}

void ShowUsage(Console& console) {
  if (!console.backend->Interactive()) {
    // The standard output stands in for the console here, and a console
    // write that fails ends the program.
    if (!PrintUsage(stdout)) RunTimeError(kRunTimeWriteError, "ShowUsage");
    return;
  }
  ShowPage(console, PageOne());
  ClearScreen(console);
  ShowPage(console, PageTwo());
}
