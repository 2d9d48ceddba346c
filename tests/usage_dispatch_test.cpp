// Which first arguments show the usage pages: "-h" exactly, whatever follows
// it; "-H" is an input name that the menu opens with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "generation/random.h"
#include "support/recording_backend.h"
#include "support/scripted_random.h"
#include "support/test_program.h"
#include "support/text.h"

namespace fs = std::filesystem;

namespace {

// The characters of one row from `column` on, `count` of them.
std::string RowPart(const Screen& screen, int row, int column, int count) {
  std::string out;
  for (int c = column; c < column + count; ++c) {
    out += static_cast<char>(ScreenCharAt(screen, c, row));
  }
  return out;
}

// Runs the program entry in an empty scratch directory, so that anything it
// writes by mistake would show up there.
class EntryTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "zemta-entry-XXXXXX").string();
    scratch_ = mkdtemp(pattern.data());
    fs::current_path(scratch_);
  }
  void TearDown() override {
    fs::current_path(saved_);
    fs::remove_all(scratch_);
  }

  int Run(const std::vector<std::string>& arguments) {
    ConsoleInit(program_.console, &keys_);
    ProgramStartUp(program_, &random_);
    std::vector<const char*> argv{"zemta"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return ProgramEntry(program_, static_cast<int>(argv.size()), argv.data());
  }

  bool ScratchIsEmpty() const { return fs::is_empty(scratch_); }

  RecordingBackend keys_{"", 'Q'};
  ScriptedRandom random_;
  Program program_{};
  fs::path saved_;
  fs::path scratch_;
};

}  // namespace

class UsageArguments : public EntryTest, public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(UsageArguments, ShowTheTwoPagesAndNothingElse) {
  keys_.Type("  ");
  EXPECT_EQ(Run(GetParam()), 0);

  ASSERT_EQ(keys_.seen.size(), 2u);
  EXPECT_EQ(ScreenText(keys_.seen[0]), Fixture("usage_page1.txt"));
  EXPECT_EQ(ScreenText(keys_.seen[1]), Fixture("usage_page2.txt"));
  EXPECT_EQ(keys_.overruns(), 0);
  // The other arguments are not looked at: no file is read or written.
  EXPECT_TRUE(ScratchIsEmpty());
  // The exit sequence leaves a blank white-on-black screen.
  EXPECT_EQ(ScreenText(program_.console.screen), std::string(kScreenRows, '\n'));
  EXPECT_EQ(CurrentAttribute(program_.console), 0x0F);
}

INSTANTIATE_TEST_SUITE_P(DashH, UsageArguments,
                         testing::Values(std::vector<std::string>{"-h"}, std::vector<std::string>{"-h", "picture.3d"},
                                         std::vector<std::string>{"-h", "in.raw", "out.3d", "-p3", "-w40", "-fyes"},
                                         std::vector<std::string>{"-h", "-h", "-cMESSAGES"},
                                         std::vector<std::string>{"--help"},
                                         std::vector<std::string>{"--help", "in.raw", "out.3d"}));

TEST_F(EntryTest, CapitalHIsAnInputNameForTheMenu) {
  keys_.Type("Q");
  EXPECT_EQ(Run({"-H"}), 0);

  ASSERT_EQ(keys_.seen.size(), 1u);
  const Screen& menu = keys_.seen[0];
  EXPECT_EQ(RowPart(menu, 4, 12, 18), "1) Input file: -H ");
  EXPECT_EQ(RowPart(menu, 5, 12, 26), "2) Output file: DEFAULT.3D");
  EXPECT_TRUE(ScratchIsEmpty());
}

TEST_F(EntryTest, DashHNotAloneIsAnInputNameToo) {
  // Only the exact texts "-h" and "--help" are the usage switch; the name is
  // shown as it was given.
  for (const char* name : {"-help", "-h ", " -h", "--HELP", "--helpme", "--version "}) {
    keys_.seen.clear();
    keys_.Type("Q");
    EXPECT_EQ(Run({name}), 0) << name;
    ASSERT_FALSE(keys_.seen.empty()) << name;
    std::string shown = name;
    EXPECT_EQ(RowPart(keys_.seen.back(), 4, 27, static_cast<int>(shown.size())), shown);
  }
}
