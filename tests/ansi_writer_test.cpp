// The picture's output file: a regular file is replaced only by a complete
// picture, keeping its owner, group and mode, through its symbolic links;
// where it cannot be replaced so it is refused, never written in place.
// What a name is decides, not where it lies. (How its bytes are buffered
// is the buffered writer's test.)
#include "generation/ansi_writer.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/test_program.h"

namespace {

// ------------------------------------------------ the file a picture replaces

// Some picture bytes, more than one block, so that part of them is on disk
// before the picture is finished.
std::string PictureBytes() {
  std::string bytes;
  for (int row = 0; bytes.size() < kAnsiBlock + kAnsiBlock / 2; ++row) {
    bytes += "\x1b[37m" + std::to_string(row) + std::string(70, '#') + "\r\n";
  }
  return bytes;
}

// The names in a directory, in order.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct stat Stat(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

mode_t Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// Writes a whole picture to `path`: the status of the create, else of the
// finish.
int WritePicture(const std::string& path, const std::string& bytes) {
  auto writer = std::make_unique<AnsiWriter>();
  if (int status = AnsiCreate(*writer, path, {}); status != 0) return status;
  int status = BufferedWrite(writer->stream, bytes);
  int finish = AnsiFinish(*writer);
  return status != 0 ? status : finish;
}

// The process's umask for the length of a scope.
struct ScopedUmask {
  explicit ScopedUmask(mode_t mask) : old(umask(mask)) {}
  ~ScopedUmask() { umask(old); }
  mode_t old;
};

TEST(AnsiOutput, AFileIsReplacedOnlyByACompletePictureAndKeepsItsMode) {
  const std::string picture = PictureBytes();
  // The file's own mode counts, not the umask.
  ScopedUmask mask(077);
  for (mode_t mode : {0640, 0604, 0751, 0600, 0666}) {
    for (bool complete : {true, false}) {
      SCOPED_TRACE(std::to_string(mode) + (complete ? " finished" : " abandoned"));
      TempDir dir;
      const std::string out = dir.File("out.3d");
      WriteFile(out, "an older picture");
      ASSERT_EQ(chmod(out.c_str(), mode), 0);
      auto writer = std::make_unique<AnsiWriter>();
      ASSERT_EQ(AnsiCreate(*writer, out, {}), 0);
      ASSERT_EQ(BufferedWrite(writer->stream, picture), 0);
      EXPECT_EQ(ReadFile(out), "an older picture");
      if (complete) {
        EXPECT_EQ(AnsiFinish(*writer), 0);
        EXPECT_EQ(ReadFile(out), picture);
      } else {
        AnsiAbandon(*writer);
        EXPECT_EQ(ReadFile(out), "an older picture");
      }
      EXPECT_EQ(Mode(out), mode);
      EXPECT_EQ(Names(dir.path), std::vector<std::string>{"out.3d"});
    }
  }
}

TEST(AnsiOutput, ANewFileTakesTheUmask) {
  const std::pair<mode_t, mode_t> cases[] = {{022, 0644}, {027, 0640}, {0, 0666}, {077, 0600}, {0137, 0640}};
  for (const auto& [umask_bits, expected] : cases) {
    SCOPED_TRACE(umask_bits);
    TempDir dir;
    ScopedUmask mask(umask_bits);
    ASSERT_EQ(WritePicture(dir.File("new.3d"), "a picture\r\n"), 0);
    EXPECT_EQ(Mode(dir.File("new.3d")), expected);
    EXPECT_EQ(ReadFile(dir.File("new.3d")), "a picture\r\n");
  }
}

TEST(AnsiOutput, ASymbolicLinkIsFollowedAndStaysALink) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  std::filesystem::create_directory(dir.File("links"));
  const std::string picture = PictureBytes();
  struct Case {
    const char* link;
    std::string points_to;  // as the link holds it
    const char* target;     // under real/
  };
  const Case cases[] = {
      {"relative", "../real/pic.3d", "pic.3d"},
      {"chained", "relative", "pic.3d"},
      {"absolute", dir.File("real/abs.3d"), "abs.3d"},
      {"to-a-new-file", "../real/new.3d", "new.3d"},
  };
  WriteFile(dir.File("real/pic.3d"), "older");
  WriteFile(dir.File("real/abs.3d"), "older");
  chmod(dir.File("real/pic.3d").c_str(), 0640);
  chmod(dir.File("real/abs.3d").c_str(), 0604);
  for (const Case& c : cases)
    ASSERT_EQ(symlink(c.points_to.c_str(), dir.File("links/" + std::string(c.link)).c_str()), 0);
  ScopedUmask mask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string link = dir.File("links/" + std::string(c.link));
    const std::string target = dir.File("real/" + std::string(c.target));
    const mode_t mode = FileExists(target) ? Mode(target) : 0644;
    ASSERT_EQ(WritePicture(link, picture + c.link), 0);
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), c.points_to);
    EXPECT_EQ(ReadFile(target), picture + c.link);
    EXPECT_EQ(Mode(target), mode);
  }
  EXPECT_EQ(Names(dir.File("real")), (std::vector<std::string>{"abs.3d", "new.3d", "pic.3d"}));
  EXPECT_EQ(Names(dir.File("links")), (std::vector<std::string>{"absolute", "chained", "relative", "to-a-new-file"}));

  // Links that go round in a circle lead to no file.
  ASSERT_EQ(symlink("loop-b", dir.File("links/loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", dir.File("links/loop-b").c_str()), 0);
  EXPECT_EQ(WritePicture(dir.File("links/loop-a"), picture), ELOOP);
  EXPECT_EQ(Names(dir.File("real")), (std::vector<std::string>{"abs.3d", "new.3d", "pic.3d"}));
}

TEST(AnsiOutput, WhatANameIsDecidesNotWhereItLies) {
  // A regular file under /dev is a file like any other: replaced whole.
  char shm[] = "/dev/shm/zemta-test-XXXXXX";
  if (mkdtemp(shm) == nullptr) GTEST_SKIP() << "no /dev/shm to make a directory in";
  const std::string old_file = std::string(shm) + "/pic.3d";
  WriteFile(old_file, "older");
  const ino_t old_inode = Stat(old_file).st_ino;
  const std::string picture = PictureBytes();
  auto writer = std::make_unique<AnsiWriter>();
  ASSERT_EQ(AnsiCreate(*writer, old_file, {}), 0);
  EXPECT_FALSE(writer->file.in_place);
  ASSERT_EQ(BufferedWrite(writer->stream, picture), 0);
  EXPECT_EQ(ReadFile(old_file), "older");  // a block is out, not in its place
  AnsiAbandon(*writer);
  EXPECT_EQ(ReadFile(old_file), "older");
  ASSERT_EQ(WritePicture(old_file, picture), 0);
  EXPECT_EQ(ReadFile(old_file), picture);
  EXPECT_NE(Stat(old_file).st_ino, old_inode);
  EXPECT_EQ(Names(shm), std::vector<std::string>{"pic.3d"});

  // A descriptor of the program named through /proc is written to, whatever
  // it holds: its link may name a file that is gone.
  const int fd = open(old_file.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const ino_t inode = Stat(old_file).st_ino;
  for (const std::string& name : {"/proc/self/fd/" + std::to_string(fd), "/dev/fd/" + std::to_string(fd)}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(AnsiCreate(*writer, name, {}), 0);
    EXPECT_TRUE(writer->file.in_place);
    ASSERT_EQ(BufferedWrite(writer->stream, name), 0);
    ASSERT_EQ(AnsiFinish(*writer), 0);
    EXPECT_EQ(ReadFile(old_file), name);
    EXPECT_EQ(Stat(old_file).st_ino, inode);
  }
  close(fd);
  std::filesystem::remove_all(shm);

  // A device is written straight to and stays what it is.
  ASSERT_EQ(AnsiCreate(*writer, "/dev/null", {}), 0);
  EXPECT_TRUE(writer->file.in_place);
  ASSERT_EQ(AnsiFinish(*writer), 0);
  EXPECT_TRUE(S_ISCHR(Stat("/dev/null").st_mode));
}

TEST(AnsiOutput, ANameAsLongAsADirectoryTakesIsReplacedAllTheSame) {
  // The temporary name is longer than the file's by 8; near the limit
  // it is cut short.
  for (size_t length : {size_t{NAME_MAX} - 9, size_t{NAME_MAX} - 8, size_t{NAME_MAX} - 7, size_t{NAME_MAX}}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name(length, 'n');
    WriteFile(dir.File(name), "older");
    EXPECT_EQ(WritePicture(dir.File(name), "a picture\r\n"), 0);
    EXPECT_EQ(ReadFile(dir.File(name)), "a picture\r\n");
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{name});
  }
}

// The cases of another user's files run in a child process that becomes
// nobody (65534); the child's exit status is the number of failed checks,
// each named on its standard error.
#define CHILD_EXPECT(condition)                                    \
  do {                                                             \
    if (!(condition)) {                                            \
      std::fprintf(stderr, "line %d: %s\n", __LINE__, #condition); \
      ++failures;                                                  \
    }                                                              \
  } while (0)

constexpr uid_t kNobody = 65534;

void BecomeNobody() {
  if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
      setresuid(kNobody, kNobody, kNobody) != 0) {
    std::fprintf(stderr, "cannot become nobody\n");
    _exit(100);
  }
}

// The status of AnsiCreate for `path` and the refusal it gives; the file
// is let go unwritten.
std::pair<int, std::string> CreateStatus(const std::string& path) {
  auto writer = std::make_unique<AnsiWriter>();
  const int status = AnsiCreate(*writer, path, {});
  if (status == 0) AnsiAbandon(*writer);
  return {status, writer->file.refusal};
}

TEST(AnsiOutputDeathTest, AnotherUsersFileIsRefusedWhereItCannotBeReplacedAndTheirOwnReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  const std::string picture = PictureBytes();
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  // A directory nobody may not add to, holding a file nobody may write.
  std::filesystem::create_directory(dir.File("closed"));
  WriteFile(dir.File("closed/out.3d"), "older");
  ASSERT_EQ(chmod(dir.File("closed/out.3d").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.File("closed").c_str(), 0555), 0);
  // An open directory holding a file of root's that nobody may write, and
  // one that nobody may not write.
  std::filesystem::create_directory(dir.File("open"));
  ASSERT_EQ(chmod(dir.File("open").c_str(), 0777), 0);
  WriteFile(dir.File("open/roots.3d"), "older");
  ASSERT_EQ(chmod(dir.File("open/roots.3d").c_str(), 0666), 0);
  WriteFile(dir.File("open/read-only.3d"), "older");
  ASSERT_EQ(chmod(dir.File("open/read-only.3d").c_str(), 0444), 0);
  const ino_t closed_inode = Stat(dir.File("closed/out.3d")).st_ino;
  const ino_t roots_inode = Stat(dir.File("open/roots.3d")).st_ino;
  const std::pair<int, std::string> closed{
      EACCES, "cannot be replaced safely: its folder " + dir.File("closed") + " is not writable"};
  const std::pair<int, std::string> roots{EPERM, "cannot be replaced safely: its owner and group cannot be kept"};
  const std::pair<int, std::string> denied{EACCES, ""};

  EXPECT_EXIT(
      {
        BecomeNobody();
        int failures = 0;
        // Written in place, a run that fails would leave half a picture
        // in them: both are refused and keep what they held.
        CHILD_EXPECT(CreateStatus(dir.File("closed/out.3d")) == closed);
        CHILD_EXPECT(ReadFile(dir.File("closed/out.3d")) == "older");
        CHILD_EXPECT(CreateStatus(dir.File("open/roots.3d")) == roots);
        CHILD_EXPECT(ReadFile(dir.File("open/roots.3d")) == "older");
        // A new file where none may be made, and a file nobody may write.
        CHILD_EXPECT(CreateStatus(dir.File("closed/new.3d")) == denied);
        CHILD_EXPECT(CreateStatus(dir.File("open/read-only.3d")) == denied);
        CHILD_EXPECT(ReadFile(dir.File("open/read-only.3d")) == "older");
        // A file of nobody's own goes through the temporary file as ever.
        CHILD_EXPECT(WritePicture(dir.File("open/new.3d"), "older") == 0);
        const ino_t new_inode = Stat(dir.File("open/new.3d")).st_ino;
        CHILD_EXPECT(WritePicture(dir.File("open/new.3d"), picture) == 0);
        CHILD_EXPECT(ReadFile(dir.File("open/new.3d")) == picture);
        CHILD_EXPECT(Stat(dir.File("open/new.3d")).st_uid == kNobody);
        CHILD_EXPECT(Stat(dir.File("open/new.3d")).st_ino != new_inode);
        _exit(failures);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(Names(dir.File("closed")), std::vector<std::string>{"out.3d"});
  EXPECT_EQ(Names(dir.File("open")), (std::vector<std::string>{"new.3d", "read-only.3d", "roots.3d"}));
  EXPECT_EQ(Stat(dir.File("closed/out.3d")).st_ino, closed_inode);
  EXPECT_EQ(Stat(dir.File("open/roots.3d")).st_ino, roots_inode);
  EXPECT_EQ(Mode(dir.File("open/roots.3d")), 0666);
}

TEST(AnsiOutput, AReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  TempDir dir;
  WriteFile(dir.File("theirs.3d"), "older");
  ASSERT_EQ(chown(dir.File("theirs.3d").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(dir.File("theirs.3d").c_str(), 02640), 0);
  const std::string picture = PictureBytes();
  ASSERT_EQ(WritePicture(dir.File("theirs.3d"), picture), 0);
  EXPECT_EQ(ReadFile(dir.File("theirs.3d")), picture);
  const struct stat st = Stat(dir.File("theirs.3d"));
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 02640u);
}

}  // namespace
