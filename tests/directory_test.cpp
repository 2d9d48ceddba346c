// File names: the directory part of a path, the program's own path, a name
// found ignoring letter case, and where a depth map's name is found: in the
// working directory first, then beside the program and in the data folder
// of its installation. Paths must come back whole and in their own letter
// case, however long they are.
#include "support/directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_program.h"

namespace fs = std::filesystem;

namespace {

// Longer than the 67 and 79 characters an old path text held, with blanks,
// capitals and small letters, all of which must survive.
const std::string kLongMixedName = "Program Files With A Rather Long Name/Second level directory of Mixed Case/zemta.d";

}  // namespace

TEST(DirectoryPart, KeepsEverythingBeforeTheLastSlash) {
  const std::string long_path = "/home/Someone/" + kLongMixedName + "/zemta";
  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {"/usr/local/bin/zemta", "/usr/local/bin"},
      {"/zemta", "/"},
      {"zemta", ""},
      {"", ""},
      {"./zemta", "."},
      {"bin/Zemta", "bin"},
      {"maps/", "maps"},
      {"a//b", "a/"},
      {"//zemta", "/"},
      {long_path, "/home/Someone/" + kLongMixedName},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectoryPart(c.path), c.expected) << c.path;
}

TEST(SplitPath, CutsAfterTheLastSlash) {
  struct Case {
    std::string path, directory, name;
  } cases[] = {
      {"/usr/local/bin/zemta", "/usr/local/bin/", "zemta"},
      {"/zemta", "/", "zemta"},
      {"zemta", "", "zemta"},
      {"", "", ""},
      {"./zemta", "./", "zemta"},
      {"maps/", "maps/", ""},
      {"a//b", "a//", "b"},
      {".hidden/.map.raw", ".hidden/", ".map.raw"},
      {"/home/Someone/" + kLongMixedName,
       "/home/Someone/Program Files With A Rather Long Name/"
       "Second level directory of Mixed Case/",
       "zemta.d"},
  };
  for (const Case& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.directory + parts.name, c.path);
  }
}

TEST(ProgramPath, IsTheRealPathOfTheRunningProgram) {
  // This test program's own file, wherever the build put it.
  std::string own_file = fs::canonical(testing::internal::GetArgvs()[0]).string();
  EXPECT_EQ(ProgramPath("not-the-program"), own_file);
  EXPECT_EQ(ProgramPath(nullptr), own_file);
}

TEST(FindIgnoringCase, FindsTheEntryThatDiffersOnlyInCase) {
  TempDir dir;
  WriteFile(dir.File("Cube.Raw"), "1\r\n");
  WriteFile(dir.File("twin.raw"), "1\r\n");
  WriteFile(dir.File("TWIN.RAW"), "1\r\n");
  fs::create_directory(dir.File("Maps"));
  struct Case {
    std::string path;
    std::string found;
  } cases[] = {
      {dir.File("CUBE.RAW"), dir.File("Cube.Raw")},
      {dir.File("cube.raw"), dir.File("Cube.Raw")},
      {dir.File("CUBE.RA"), ""},
      // Of two matches the smallest name, every time.
      {dir.File("Twin.Raw"), dir.File("TWIN.RAW")},
      // Only the last part is matched ignoring case.
      {dir.path + "/MAPS/cube.raw", ""},
      {dir.File("maps/"), ""},
      {dir.File("missing/cube.raw"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindIgnoringCase(c.path), c.found) << c.path;
}

// An installation under a prefix: prefix/bin/zemta with prefix/share/zemta
// beside it, and a working directory elsewhere, made current for the test.
class MapLookup : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    root_ = fs::canonical(dir_.path).string();
    bin_ = root_ + "/prefix/bin";
    share_ = root_ + "/prefix/share/zemta";
    here_ = root_ + "/" + kLongMixedName;
    fs::create_directories(bin_);
    fs::create_directories(share_);
    fs::create_directories(here_);
    fs::current_path(here_);
  }
  void TearDown() override { fs::current_path(saved_); }

  std::string Find(const std::string& name) const { return FindMapFile(name, bin_ + "/zemta"); }

  TempDir dir_;
  fs::path saved_;
  std::string root_, bin_, share_, here_;
};

TEST_F(MapLookup, TheWorkingDirectoryFirstThenBesideTheProgramThenItsDataFolder) {
  WriteFile(here_ + "/here.raw", "1\r\n");
  WriteFile(here_ + "/Mixed.Raw", "1\r\n");
  WriteFile(bin_ + "/here.raw", "2\r\n");
  WriteFile(bin_ + "/BIN.RAW", "2\r\n");
  WriteFile(bin_ + "/both.raw", "2\r\n");
  WriteFile(share_ + "/both.raw", "3\r\n");
  WriteFile(share_ + "/Shared.Raw", "3\r\n");
  WriteFile(here_ + "/yin_yang.raw", "1\r\n");
  WriteFile(bin_ + "/YIN_YANG.RAW", "2\r\n");
  fs::create_directories(bin_ + "/maps");
  WriteFile(bin_ + "/maps/deep.raw", "2\r\n");
  fs::create_directories(here_ + "/maps");
  fs::create_directory(bin_ + "/folder.raw");
  WriteFile(share_ + "/folder.raw", "3\r\n");
  WriteFile(here_ + "/file.raw", "1\r\n");
  fs::create_directories(bin_ + "/file.raw");
  WriteFile(bin_ + "/file.raw/map.raw", "2\r\n");
  struct Case {
    std::string name;
    std::string opened;
  } cases[] = {
      // Found here: the name as given, relative to the working directory.
      {"here.raw", "here.raw"},
      {"mixed.raw", "Mixed.Raw"},
      {"./here.raw", "./here.raw"},
      // The working directory wins, even ignoring case.
      {"YIN_YANG.RAW", "yin_yang.raw"},
      {"BIN.RAW", bin_ + "/BIN.RAW"},
      {"bin.raw", bin_ + "/BIN.RAW"},
      {"both.raw", bin_ + "/both.raw"},
      {"shared.raw", share_ + "/Shared.Raw"},
      // A relative name with a directory part is looked up as well.
      {"maps/deep.raw", bin_ + "/maps/deep.raw"},
      // A directory beside the program is no map: the data folder's file is.
      {"folder.raw", share_ + "/folder.raw"},
      // Only a name that is missing here is looked for elsewhere: one that
      // cannot be looked at is left for the open to say why.
      {"file.raw/map.raw", "file.raw/map.raw"},
      // Found nowhere: the name as given, for the open to report.
      {"nowhere.raw", "nowhere.raw"},
      // An absolute name is never looked for elsewhere.
      {here_ + "/BIN.RAW", here_ + "/BIN.RAW"},
      {"/BIN.RAW", "/BIN.RAW"},
      // The standard input.
      {"-", "-"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.name), c.opened) << c.name;
}

TEST_F(MapLookup, WithoutAKnownProgramPlaceOnlyTheWorkingDirectoryCounts) {
  WriteFile(bin_ + "/BIN.RAW", "2\r\n");
  for (const char* program : {"", "zemta", "prefix/bin/zemta"}) {
    EXPECT_EQ(FindMapFile("BIN.RAW", program), "BIN.RAW") << program;
  }
  // A program in the root directory: its data folder is /share/zemta.
  EXPECT_EQ(FindMapFile("no-such-map-anywhere.raw", "/zemta"), "no-such-map-anywhere.raw");
}
