// The built program on huge depth maps, run headless (its own session, so
// no terminal) with the map fed through a pipe: a 200 MB single line and a
// map of a million lines are read in constant memory. The peak resident
// size of the child comes from wait4.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/test_program.h"

namespace {

struct ChildRun {
  int status = -1;  // exit status, or 128 + signal
  long peak_kb = 0;
};

// Runs the program with `arguments` in a new session, its standard input a
// pipe that `feed` fills (returning false when it has nothing more), its
// standard error kept in `errors`.
ChildRun RunFed(const std::vector<std::string>& arguments, const std::function<bool(std::string&)>& feed,
                const std::string& errors) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    close(fds[1]);
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(ZEMTA_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZEMTA_BINARY, argv.data());
    _exit(127);
  }
  close(fds[0]);
  // A program that stops reading early must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  std::string chunk;
  bool open_pipe = true;
  while (open_pipe && feed(chunk)) {
    size_t done = 0;
    while (done < chunk.size()) {
      ssize_t n = write(fds[1], chunk.data() + done, chunk.size() - done);
      if (n <= 0) {
        open_pipe = false;
        break;
      }
      done += static_cast<size_t>(n);
    }
  }
  close(fds[1]);
  ChildRun run;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peak_kb = usage.ru_maxrss;
  return run;
}

// A feed of `count` copies of `line`, in chunks of about 1 MB.
std::function<bool(std::string&)> Lines(const std::string& line, long count) {
  auto left = std::make_shared<long>(count);
  return [line, left](std::string& chunk) {
    if (*left <= 0) return false;
    long n = std::min<long>(*left, (1 << 20) / static_cast<long>(line.size()) + 1);
    chunk.clear();
    for (long i = 0; i < n; ++i) chunk += line;
    *left -= n;
    return true;
  };
}

// Lines in the picture file that begin a row (not a continuation line).
int RowsIn(const std::string& file) {
  int rows = 0;
  size_t start = 0;
  for (size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    if (file.compare(start, 3, "\x1b[A") != 0) ++rows;
  }
  return rows - 1;  // the header line
}

TEST(HugeMaps, AreReadInConstantMemory) {
  TempDir dir;
  const std::string errors = dir.File("stderr");
  // The baseline: a thousand lines.
  ChildRun small = RunFed({"/dev/stdin", dir.File("small.3d"), "-w30"}, Lines("0110\r\n", 1000), errors);
  ASSERT_EQ(small.status, 0) << ReadFile(errors);
  EXPECT_EQ(RowsIn(ReadFile(dir.File("small.3d"))), 1000);

  ChildRun many = RunFed({"/dev/stdin", "/dev/null", "-w30"}, Lines("0110\r\n", 1000000), errors);
  ASSERT_EQ(many.status, 0) << ReadFile(errors);
  EXPECT_EQ(ReadFile(errors), "");

  // 200 MB without a line end until the very last byte: one row.
  const long kLineBytes = 200L * 1000 * 1000;
  auto left = std::make_shared<long>(kLineBytes);
  auto one_line = [left](std::string& chunk) {
    if (*left < 0) return false;
    long n = std::min<long>(*left, 1 << 20);
    chunk.assign(static_cast<size_t>(n), '5');
    *left -= n;
    if (*left == 0) {
      chunk += "\r\n";
      *left = -1;
    }
    return true;
  };
  ChildRun wide = RunFed({"/dev/stdin", dir.File("wide.3d"), "-w30"}, one_line, errors);
  ASSERT_EQ(wide.status, 0) << ReadFile(errors);
  EXPECT_EQ(RowsIn(ReadFile(dir.File("wide.3d"))), 1);

  // A few MB of slack: the picture file, the map and the rows are streamed.
  // Under AddressSanitizer its quarantine and fake stacks add some more,
  // under ThreadSanitizer the shadow of the memory touched; a map kept in
  // memory would still stand out by far.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const long kSlackKb = 32768;
#else
  const long kSlackKb = 4096;
#endif
  EXPECT_LT(many.peak_kb, small.peak_kb + kSlackKb)
      << "a million lines took " << many.peak_kb << " KB, a thousand " << small.peak_kb;
  EXPECT_LT(wide.peak_kb, small.peak_kb + kSlackKb)
      << "a 200 MB line took " << wide.peak_kb << " KB, a thousand lines " << small.peak_kb;
  std::printf("peak resident size: 1,000 lines %ld KB, 1,000,000 lines %ld KB, 200 MB line %ld KB\n", small.peak_kb,
              many.peak_kb, wide.peak_kb);
}

}  // namespace
