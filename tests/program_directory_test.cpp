// The built program started from somewhere else: relative names, the default
// ones included, resolve in the program's own directory, and a program
// directory that has gone away stops the start-up with a run-time error.
// Every run here has no controlling terminal, so the program is headless.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;  // exit status, or -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program file in a new session (so without a terminal) from the
// directory `start`, with the standard input empty. The program is `path`,
// or the open file `program_fd` when that is not -1; argument 0 is `path`.
Outcome RunHeadless(const std::string& path, const std::vector<std::string>& arguments,
                    const fs::path& start, int program_fd = -1,
                    const char* stdout_path = nullptr) {
  fs::path out = fs::temp_directory_path() / ("zemta-out-" + std::to_string(getpid()));
  fs::path err = fs::temp_directory_path() / ("zemta-err-" + std::to_string(getpid()));
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int in = open("/dev/null", O_RDONLY);
    int o = open(stdout_path ? stdout_path : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0 || chdir(start.c_str()) != 0) _exit(120);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (program_fd >= 0) {
      fexecve(program_fd, argv.data(), environ);
    } else {
      execv(path.c_str(), argv.data());
    }
    _exit(121);
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  Outcome outcome{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, ReadAll(out),
                  ReadAll(err)};
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

// A small depth map: a raised square in the middle.
const char kDepthMap[] =
    "00000000000000000000\r\n"
    "00000111111111000000\r\n"
    "00000111111111000000\r\n"
    "00000000000000000000\r\n";

// A copy of the program in a directory with a long, mixed-case path (with
// blanks), beside its default depth map, and an empty directory to start in.
class ProgramElsewhere : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zemta-elsewhere-XXXXXX").string();
    root_ = fs::canonical(mkdtemp(pattern.data()));
    program_dir_ = root_ / "Program Files With A Rather Long Name" / "Stereogram Tools" / "Bin";
    start_ = root_ / "start here";
    fs::create_directories(program_dir_);
    fs::create_directories(start_);
    program_ = program_dir_ / "zemta";
    fs::copy_file(ZEMTA_BINARY, program_);
    std::ofstream(program_dir_ / "YIN_YANG.RAW", std::ios::binary) << kDepthMap;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path root_;
  fs::path program_dir_;
  fs::path start_;
  fs::path program_;
};

}  // namespace

TEST_F(ProgramElsewhere, DefaultNamesResolveBesideTheProgram) {
  ASSERT_GT(program_dir_.string().size(), 79u);
  Outcome run = RunHeadless(program_, {"", ""}, start_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(fs::exists(program_dir_ / "DEFAULT.3D"));
  EXPECT_GT(fs::file_size(program_dir_ / "DEFAULT.3D"), sizeof kDepthMap);
  EXPECT_TRUE(fs::is_empty(start_));
}

TEST_F(ProgramElsewhere, RelativeNamesResolveBesideTheProgram) {
  // Started through a relative path as well: the program's real place counts.
  fs::create_directory(program_dir_ / "out");
  Outcome run = RunHeadless("../Program Files With A Rather Long Name/Stereogram Tools/Bin/zemta",
                            {"YIN_YANG.RAW", "out/Picture.ans", "-p3"}, start_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(program_dir_ / "out" / "Picture.ans"));
  EXPECT_TRUE(fs::is_empty(start_));
}

TEST_F(ProgramElsewhere, MissingProgramDirectoryIsARunTimeError) {
  // The program is started from an open copy whose directory is already
  // gone, so neither its real path nor argument 0 leads anywhere.
  int program_fd = open(program_.c_str(), O_RDONLY);
  ASSERT_GE(program_fd, 0);
  fs::remove_all(program_dir_);

  Outcome run = RunHeadless(program_, {"YIN_YANG.RAW", "OUT.3D"}, start_, program_fd);
  close(program_fd);

  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "Runtime error 002 at SupportStartUp.\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(fs::is_empty(start_));
}

TEST_F(ProgramElsewhere, UsageWithoutATerminalGoesToTheStandardOutput) {
  Outcome run = RunHeadless(program_, {"-h", "YIN_YANG.RAW", "OUT.3D"}, start_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.substr(0, 65),
            "\nCommand line: ZEMTA <infile> <outfile> [-p, -w, -s, -f, -t, -c]\n");
  EXPECT_NE(run.out.find("              Max length = 20 characters, Min length = 7 characters\n"),
            std::string::npos);
  EXPECT_EQ(run.out.find("Press Any Key"), std::string::npos);
  EXPECT_FALSE(fs::exists(program_dir_ / "OUT.3D"));

  Outcome full = RunHeadless(program_, {"-h"}, start_, -1, "/dev/full");
  EXPECT_EQ(full.status, 101);
  EXPECT_EQ(full.err, "Runtime error 101 at ShowUsage.\n");
}
