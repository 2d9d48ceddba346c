// The program's directory: the directory part of the program path, recorded
// once, and changing directory. Paths must come back whole and in their own
// letter case, however long they are.
#include "support/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string CurrentDirectory() { return fs::current_path().string(); }

// A fresh directory under the system's temporary directory, removed at the
// end of the test; the test's own current directory is given back too.
class TempDirectory {
 public:
  TempDirectory() : saved_(CurrentDirectory()) {
    std::string pattern = (fs::temp_directory_path() / "zemta-directory-XXXXXX").string();
    path_ = fs::canonical(mkdtemp(pattern.data())).string();
  }
  ~TempDirectory() {
    fs::current_path(saved_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string saved_;
  std::string path_;
};

// Longer than the 67 and 79 characters an old path text held, with blanks,
// capitals and small letters, all of which must survive.
const std::string kLongMixedName =
    "Program Files With A Rather Long Name/Second level directory of Mixed Case/zemta.d";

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
      {long_path, "/home/Someone/" + kLongMixedName},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectoryPart(c.path), c.expected) << c.path;
}

TEST(ProgramDirectory, IsTheRealDirectoryOfTheRunningProgram) {
  // This test program's own file, wherever the build put it.
  std::string own_file = fs::canonical(testing::internal::GetArgvs()[0]).string();
  EXPECT_EQ(ProgramPath("not-the-program"), own_file);

  Directories d;
  std::string expected = fs::path(own_file).parent_path().string();
  EXPECT_EQ(ProgramDirectory(d, "not-the-program"), expected);
  // Recorded once: a later change of directory does not move it.
  TempDirectory elsewhere;
  ASSERT_EQ(ChangeDirectory(elsewhere.path()), 0);
  EXPECT_EQ(ProgramDirectory(d, "/other/place/zemta"), expected);
}

TEST(ChangeDirectory, ReturnsTheSystemErrorNumber) {
  TempDirectory temp;
  std::string file = temp.path() + "/plain-file";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  std::string locked = temp.path() + "/locked";
  fs::create_directory(locked);
  fs::create_directory(locked + "/inner");
  chmod(locked.c_str(), 0);

  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {temp.path() + "/missing", ENOENT},
      {file, ENOTDIR},
      {file + "/below", ENOTDIR},
  };
  ASSERT_EQ(ChangeDirectory(temp.path()), 0);
  for (const Case& c : cases) {
    EXPECT_EQ(ChangeDirectory(c.path), c.status) << c.path;
    EXPECT_EQ(CurrentDirectory(), temp.path()) << "a failed change moved: " << c.path;
  }
  // Search permission is not enforced for the superuser.
  if (geteuid() != 0) {
    EXPECT_EQ(ChangeDirectory(locked + "/inner"), EACCES);
  }
  chmod(locked.c_str(), 0700);
}

TEST(ChangeDirectory, EmptyChangesNothingAndRelativeNamesWork) {
  TempDirectory temp;
  fs::create_directory(temp.path() + "/Sub Dir");
  ASSERT_EQ(ChangeDirectory(temp.path()), 0);

  EXPECT_EQ(ChangeDirectory(""), 0);
  EXPECT_EQ(CurrentDirectory(), temp.path());
  EXPECT_EQ(ChangeDirectory("Sub Dir"), 0);
  EXPECT_EQ(CurrentDirectory(), temp.path() + "/Sub Dir");
  // The name's case matters on this system.
  EXPECT_EQ(ChangeDirectory("../SUB DIR"), ENOENT);
}
