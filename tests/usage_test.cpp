// The usage pages: each page as the 80x25 screen shows it while it waits for
// its key, compared with a fixture; which keys continue; the plain-text form
// when there is no terminal.
#include "app/usage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/headless_backend.h"
#include "console/widgets.h"
#include "support/scripted_backend.h"
#include "support/shutdown.h"
#include "support/test_program.h"

namespace {

// The fixture's first `count` lines.
std::string FirstLines(const std::string& text, int count) {
  size_t end = 0;
  for (int i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// The screen as it stood at each key wait that reached the backend.
struct Pause {
  std::string text;
  std::string attributes;
  int column;
  int row;
};

class PauseRecorder : public ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  Key WaitForKey(const Screen& screen) override {
    pauses.push_back({ScreenText(screen), ScreenAttributes(screen), screen.column, screen.row});
    return ScriptedBackend::WaitForKey(screen);
  }
  std::vector<Pause> pauses;
};

// Every cell white on black.
std::string AllWhiteOnBlack() {
  std::string line;
  for (int i = 0; i < kScreenColumns; ++i) line += "0F";
  std::string out;
  for (int i = 0; i < kScreenRows; ++i) out += line + "\n";
  return out;
}

// The console as the start-up leaves it: cleared, white on black.
void StartUpScreen(Console& console) {
  SetColors(console, 0, 15);
  ClearScreen(console);
}

}  // namespace

TEST(ShowUsage, ShowsBothPagesAsTabled) {
  PauseRecorder keys("ab");
  Console console;
  ConsoleInit(console, &keys);
  StartUpScreen(console);

  ShowUsage(console);

  ASSERT_EQ(keys.pauses.size(), 2u);
  const Pause& one = keys.pauses[0];
  const Pause& two = keys.pauses[1];
  EXPECT_EQ(one.text, Fixture("usage_page1.txt"));
  EXPECT_EQ(two.text, Fixture("usage_page2.txt"));
  // The cursor waits just after each prompt: row 23, then row 25, the
  // last.
  EXPECT_EQ(one.column, 29);
  EXPECT_EQ(one.row, 23);
  EXPECT_EQ(two.column, 29);
  EXPECT_EQ(two.row, 25);
  // No colour changes on either page.
  EXPECT_EQ(one.attributes, AllWhiteOnBlack());
  EXPECT_EQ(two.attributes, AllWhiteOnBlack());
  EXPECT_EQ(keys.remaining(), 0u);
  EXPECT_EQ(keys.overruns(), 0);
  // The colours in force are left as they were.
  EXPECT_EQ(CurrentAttribute(console), 0x0F);
}

TEST(ShowUsage, TheNumberListsLineUpOnTheirBrackets) {
  // Every list entry's "]" stands in column 8 and column 27: seven rows of
  // palettes, six of character sets.
  const struct {
    const char* name;
    int rows;
  } pages[] = {{"usage_page1.txt", 7}, {"usage_page2.txt", 6}};
  for (const auto& page : pages) {
    std::istringstream lines(Fixture(page.name));
    std::string line;
    int entries = 0;
    while (std::getline(lines, line)) {
      if (line.size() < 8 || line[7] != ']') continue;
      ++entries;
      EXPECT_EQ(line.find(']', 8), 26u) << line;
    }
    EXPECT_EQ(entries, page.rows) << page.name;
  }
}

TEST(ShowUsage, AnyKeyContinues) {
  // Each script holds the two keys of the two pauses and one more that must
  // stay unread.
  const std::string scripts[] = {
      std::string("\r\rZ"),        std::string("\x1b q"), std::string("\x03\x7fZ"),
      std::string("\xff\x01Z", 3), std::string("Qh!"),
  };
  for (const std::string& script : scripts) {
    PauseRecorder keys(script);
    Console console;
    ConsoleInit(console, &keys);
    StartUpScreen(console);
    ShowUsage(console);
    EXPECT_EQ(keys.pauses.size(), 2u);
    EXPECT_EQ(keys.remaining(), 1u);
    EXPECT_EQ(ScreenText(console.screen), Fixture("usage_page2.txt"));
  }
}

TEST(ShowUsage, ExtendedKeyAtPageOneAlsoPassesPageTwo) {
  // F1 arrives as 0 and then its scan code; the scan code answers the second
  // pause, so the backend is asked for one key only.
  PauseRecorder keys(std::string("\0;x", 3));
  Console console;
  ConsoleInit(console, &keys);
  StartUpScreen(console);

  ShowUsage(console);

  ASSERT_EQ(keys.pauses.size(), 1u);
  EXPECT_EQ(keys.pauses[0].text, Fixture("usage_page1.txt"));
  EXPECT_EQ(ScreenText(console.screen), Fixture("usage_page2.txt"));
  EXPECT_EQ(keys.remaining(), 1u);
}

TEST(ShowUsage, WithoutATerminalPrintsThePagesAsPlainText) {
  HeadlessBackend headless;
  Console console;
  ConsoleInit(console, &headless);
  StartUpScreen(console);

  testing::internal::CaptureStdout();
  ShowUsage(console);
  std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_EQ(printed, FirstLines(Fixture("usage_page1.txt"), 22) + FirstLines(Fixture("usage_page2.txt"), 24));
  // The screen nobody sees is left alone.
  EXPECT_EQ(ScreenText(console.screen), std::string(kScreenRows, '\n'));
}

TEST(ShowUsage, WithoutATerminalAFailedWriteIsARunTimeError) {
  EXPECT_EXIT(
      {
        static HeadlessBackend headless;
        static Console console;
        ConsoleInit(console, &headless);
        if (std::freopen("/dev/full", "w", stdout) == nullptr) _exit(90);
        ShowUsage(console);
        _exit(0);
      },
      testing::ExitedWithCode(kRunTimeWriteError), testing::Eq("Runtime error 101 at ShowUsage.\n"));
}

namespace {

// The options of the README's option table (the one under "## Usage"),
// each with the numbers of the ranges its row gives ("30..80", "7 to 20").
std::map<std::string, std::set<std::string>> ReadmeOptions() {
  std::ifstream file(std::string(ZEMTA_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << file.rdbuf();
  std::istringstream lines(text.str());
  std::map<std::string, std::set<std::string>> options;
  std::string line;
  bool in_usage = false, in_table = false;
  const std::regex name("`(--?[a-z][a-z-]*)");
  const std::regex range("([0-9]+)(?:\\.\\.| to )([0-9]+)");
  while (std::getline(lines, line)) {
    if (line.rfind("## ", 0) == 0) in_usage = line == "## Usage";
    if (!in_usage) continue;
    if (line.rfind("| option |", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    if (line.rfind("|", 0) != 0) break;
    if (line.rfind("|---", 0) == 0) continue;
    const size_t second_bar = line.find(" | ");
    const std::string names = line.substr(0, second_bar);
    std::set<std::string> numbers;
    const std::string meaning = line.substr(second_bar);
    for (std::sregex_iterator m(meaning.begin(), meaning.end(), range), end; m != end; ++m) {
      numbers.insert((*m)[1]);
      numbers.insert((*m)[2]);
    }
    for (std::sregex_iterator m(names.begin(), names.end(), name), end; m != end; ++m) {
      options[(*m)[1]] = numbers;
    }
  }
  return options;
}

// The whole standard output of the built program with these arguments.
std::string ProgramOutput(const std::string& arguments) {
  std::string out;
  std::FILE* pipe = popen(("'" + std::string(ZEMTA_BINARY) + "' " + arguments + " </dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace

TEST(ShowUsage, TheHelpListsEveryOptionOfTheReadmeWithItsLimits) {
  const std::map<std::string, std::set<std::string>> readme = ReadmeOptions();
  // The table as the README has it today, so that a README the parsing
  // misreads fails here rather than passing with nothing to check.
  ASSERT_EQ(readme.size(), 12u);
  EXPECT_EQ(readme.at("-w"), (std::set<std::string>{"30", "80"}));
  EXPECT_EQ(readme.at("--seed"), (std::set<std::string>{"0", "4294967295"}));

  // The help through a pipe: plain text. A line that begins with an option
  // heads its block ("-w : Viewing Width" and the lines under it); the
  // heading names the options before " : ".
  const std::string help = ProgramOutput("--help");
  std::map<std::string, std::string> blocks;
  std::vector<std::string> heading;
  std::istringstream lines(help);
  std::string line;
  const std::regex name("(--?[a-z][a-z-]*)");
  while (std::getline(lines, line)) {
    if (line.rfind("-", 0) == 0) {
      heading.clear();
      const std::string names = line.substr(0, line.find(" : "));
      for (std::sregex_iterator m(names.begin(), names.end(), name), end; m != end; ++m) heading.push_back((*m)[1]);
    }
    for (const std::string& option : heading) blocks[option] += line + "\n";
  }
  for (const auto& [option, numbers] : readme) {
    SCOPED_TRACE(option);
    ASSERT_EQ(blocks.count(option), 1u) << "the help has no line for " << option << ":\n" << help;
    for (const std::string& number : numbers) {
      EXPECT_TRUE(std::regex_search(blocks[option], std::regex("(^|[^0-9])" + number + "([^0-9]|$)")))
          << "the help for " << option << " does not give " << number << ":\n"
          << blocks[option];
    }
  }
  // And the ways to ask for the help and the version.
  for (const char* option : {"-h", "--help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}
