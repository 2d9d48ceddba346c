// The buffered writer and its write loop: bytes come out in the order they
// went in, however they went in; lines built in place go out in the same
// writes as the same bytes copied in; the first error is kept and nothing
// is sent after it; a write cut short by a signal is made again, a write
// that takes nothing is an error, and a stop wakes a write that waits.
#include "support/buffered_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/test_program.h"

namespace {

constexpr size_t kCapacity = 4096;
constexpr size_t kRoom = 512;

// Lines that fill the first buffer exactly, then lines of 0 to 272 bytes,
// together a few buffers long, so that lines end on, just before and just
// past the buffer's end.
std::vector<std::string> SomeLines() {
  std::mt19937 random(7);
  std::vector<std::string> lines(kCapacity / 256, std::string(254, 'x') + "\r\n");
  size_t total = kCapacity;
  while (total < 5 * kCapacity + 100) {
    std::string line(random() % 273, 'a');
    for (char& c : line) c = static_cast<char>('a' + random() % 26);
    total += line.size();
    lines.push_back(line);
  }
  return lines;
}

enum class Way {
  kCopied,   // BufferedWrite
  kInPlace,  // built at BufferedEnd, then BufferedCommit
  kReserved  // BufferedReserve, built there, then BufferedCommit
};

// What each call answered and how many bytes had been sent after it.
struct Trace {
  std::vector<int> statuses;
  std::vector<uint64_t> sent;
  bool operator==(const Trace&) const = default;
};

Trace WriteLines(int fd, const std::vector<std::string>& lines, Way way) {
  BufferedWriter writer;
  BufferedOpen(writer, fd, kCapacity, kRoom);
  Trace trace;
  for (const std::string& line : lines) {
    int status = 0;
    if (way == Way::kCopied) {
      status = BufferedWrite(writer, line.data(), line.size());
    } else {
      char* at = way == Way::kReserved ? BufferedReserve(writer, line.size()) : BufferedEnd(writer);
      line.copy(at, line.size());
      status = BufferedCommit(writer, line.size());
    }
    trace.statuses.push_back(status);
    trace.sent.push_back(writer.sent);
    EXPECT_EQ(BufferedWritten(writer), writer.sent + writer.length);
  }
  trace.statuses.push_back(BufferedFlush(writer));
  trace.sent.push_back(writer.sent);
  return trace;
}

TEST(BufferedWriter, BytesComeOutAsTheyWentInAndInPlaceLinesInTheSameWrites) {
  TempDir dir;
  const std::vector<std::string> lines = SomeLines();
  std::string expected;
  for (const std::string& line : lines) expected += line;
  Trace traces[3];
  for (Way way : {Way::kCopied, Way::kInPlace, Way::kReserved}) {
    SCOPED_TRACE(static_cast<int>(way));
    const std::string path = dir.File("out" + std::to_string(static_cast<int>(way)));
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    traces[static_cast<int>(way)] = WriteLines(fd, lines, way);
    close(fd);
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(traces[static_cast<int>(way)].sent.back(), expected.size());
  }
  // Built in place, the lines are sent when copied ones would be: a full
  // buffer at a time.
  EXPECT_EQ(traces[1], traces[0]);
  for (uint64_t sent : traces[0].sent) EXPECT_TRUE(sent % kCapacity == 0 || sent == expected.size()) << sent;
}

// A pipe whose buffer is full: its write end takes no byte until something
// is read from the other.
struct FullPipe {
  int read_end = -1;
  int write_end = -1;
  size_t held = 0;  // bytes in the pipe
  FullPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    read_end = fds[0];
    write_end = fds[1];
    fcntl(write_end, F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'f');
    for (ssize_t n; (n = write(write_end, block.data(), block.size())) > 0;) held += static_cast<size_t>(n);
    fcntl(write_end, F_SETFL, 0);
  }
  ~FullPipe() {
    if (read_end >= 0) close(read_end);
    if (write_end >= 0) close(write_end);
  }
};

TEST(BufferedWriter, TheFirstErrorIsKeptAndNothingIsSentAfterIt) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::vector<std::string> lines = SomeLines();
  const Trace copied = WriteLines(fd, lines, Way::kCopied);
  const Trace in_place = WriteLines(fd, lines, Way::kInPlace);
  const Trace reserved = WriteLines(fd, lines, Way::kReserved);
  close(fd);
  EXPECT_EQ(in_place, copied);
  for (const Trace* trace : {&copied, &reserved}) {
    // Each call succeeds until the buffer is first sent; that one and every
    // one after it answer the disk's error.
    size_t first = 0;
    while (first < trace->statuses.size() && trace->statuses[first] == 0) ++first;
    ASSERT_LT(first, trace->statuses.size());
    ASSERT_GT(first, 0u);
    for (size_t i = first; i < trace->statuses.size(); ++i) EXPECT_EQ(trace->statuses[i], ENOSPC) << i;
    for (uint64_t sent : trace->sent) EXPECT_EQ(sent, 0u);
  }
  // The lines of the first buffer fill it exactly: the first call that
  // sends it is the one after them.
  EXPECT_EQ(copied.statuses[kCapacity / 256 - 1], 0);
  EXPECT_EQ(copied.statuses[kCapacity / 256], ENOSPC);

  // An output that fails once and would take bytes again (a full pipe that
  // does not wait) gets nothing more: the output has no gap in it.
  FullPipe pipe;
  ASSERT_GE(pipe.write_end, 0);
  fcntl(pipe.write_end, F_SETFL, O_NONBLOCK);
  BufferedWriter writer;
  BufferedOpen(writer, pipe.write_end, kCapacity, kRoom);
  const std::string bytes(kCapacity + 1, 'b');
  EXPECT_EQ(BufferedWrite(writer, bytes), EAGAIN);
  fcntl(pipe.read_end, F_SETFL, O_NONBLOCK);
  char buffer[65536];
  while (read(pipe.read_end, buffer, sizeof buffer) > 0) {
  }
  EXPECT_EQ(BufferedWrite(writer, bytes), EAGAIN);
  EXPECT_EQ(BufferedFlush(writer), EAGAIN);
  EXPECT_EQ(read(pipe.read_end, buffer, sizeof buffer), -1) << "bytes were sent after the error";
  EXPECT_EQ(writer.sent, 0u);
}

// The system call a thread is in: the first number of its
// /proc/self/task/TID/syscall, or -2 when it cannot be read.
long SystemCallOf(pid_t thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  std::string first;
  if (!(in >> first)) return -2;
  return first == "running" ? -1 : std::stol(first);
}

std::atomic<int> g_signals_taken{0};
void TakeSignal(int) { ++g_signals_taken; }

TEST(WriteAll, AWriteCutShortByASignalIsMadeAgain) {
  FullPipe pipe;
  ASSERT_GE(pipe.write_end, 0);
  // A handler without SA_RESTART: the blocked write returns EINTR.
  struct sigaction action = {}, old = {};
  action.sa_handler = TakeSignal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
  g_signals_taken = 0;

  const std::string data(100000, 'd');
  std::atomic<pid_t> writer_id{0};
  std::atomic<bool> returned{false};
  int status = -1;
  std::thread writer([&] {
    writer_id = static_cast<pid_t>(syscall(SYS_gettid));
    status = WriteAll(pipe.write_end, data.data(), data.size());
    returned = true;
  });
  // Waits, a tenth of a second at a time and ten seconds at most, for the
  // thread to be in a write(2) that waits.
  auto wait_for_write = [&] {
    for (int i = 0; i < 100; ++i) {
      if (writer_id != 0 && SystemCallOf(writer_id) == SYS_write) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  bool blocked = wait_for_write();
  EXPECT_TRUE(blocked) << "the writer never waited in a write";
  const pthread_t handle = writer.native_handle();
  if (blocked) {
    pthread_kill(handle, SIGUSR1);
    for (int i = 0; i < 100 && g_signals_taken == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_signals_taken, 1);
    // Nothing was written before the signal: the call was cut short with
    // EINTR, and the loop is back in a write that waits.
    EXPECT_TRUE(wait_for_write()) << "the writer gave up after the signal";
  }
  // Everything reaches the reader, after what filled the pipe. The pipe is
  // read until the writer has returned and nothing is left in it.
  fcntl(pipe.read_end, F_SETFL, O_NONBLOCK);
  std::string got;
  char buffer[65536];
  for (;;) {
    const bool writer_returned = returned;
    const ssize_t n = read(pipe.read_end, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<size_t>(n));
    } else if (writer_returned) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  writer.join();
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(got.size(), pipe.held + data.size());
  EXPECT_EQ(got.substr(pipe.held), data);
}

TEST(WriteAll, AStopWakesAWriteThatWaitsForRoom) {
  FullPipe pipe;
  ASSERT_GE(pipe.write_end, 0);
  const int stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(stop, 0);
  std::atomic<pid_t> writer_id{0};
  std::atomic<bool> returned{false};
  int status = -1;
  std::thread writer([&] {
    writer_id = static_cast<pid_t>(syscall(SYS_gettid));
    status = WriteAll(pipe.write_end, "abc", 3, stop);
    returned = true;
  });
  // It waits for room in a poll: looked at a tenth of a second at a time,
  // ten seconds at most.
  bool polling = false;
  for (int i = 0; i < 100 && !polling; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long call = writer_id != 0 ? SystemCallOf(writer_id) : -2;
    polling = call == SYS_poll || call == SYS_ppoll;
  }
  EXPECT_TRUE(polling) << "the write did not wait for room";
  const uint64_t one = 1;
  ASSERT_EQ(write(stop, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  for (int i = 0; i < 1000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(returned) << "the stop did not wake the write";
  // Nothing of it went into the pipe. (Reading the pipe also ends a write
  // that the stop did not wake.)
  fcntl(pipe.read_end, F_SETFL, O_NONBLOCK);
  size_t in_pipe = 0;
  char buffer[65536];
  for (ssize_t n; (n = read(pipe.read_end, buffer, sizeof buffer)) > 0;) in_pipe += static_cast<size_t>(n);
  writer.join();
  close(stop);
  EXPECT_EQ(status, ECANCELED);
  EXPECT_EQ(in_pipe, pipe.held);
}

// A write(2) that takes no byte and reports no error, which the system
// gives only on odd devices, is made here by a seccomp filter in a child
// process: every write to the descriptor answers 0 without being made.
TEST(WriteAllDeathTest, AWriteThatTakesNothingIsAnErrorNotALoop) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  EXPECT_EXIT(
      {
        // Should the loop go round for ever, the child ends with SIGALRM.
        alarm(10);
        scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
        // The first argument, the descriptor, equal to the pipe's, every
        // field set (SCMP_A0 leaves the second datum out, and a braced list
        // would split this macro's argument at its commas).
        scmp_arg_cmp to_pipe;
        to_pipe.arg = 0;
        to_pipe.op = SCMP_CMP_EQ;
        to_pipe.datum_a = static_cast<scmp_datum_t>(fds[1]);
        to_pipe.datum_b = 0;
        if (filter == nullptr || seccomp_rule_add(filter, SCMP_ACT_ERRNO(0), SCMP_SYS(write), 1, to_pipe) != 0 ||
            seccomp_load(filter) != 0) {
          _exit(100);
        }
        if (write(fds[1], "x", 1) != 0) _exit(101);  // the filter is in force
        BufferedWriter writer;
        BufferedOpen(writer, fds[1], 64);
        BufferedWrite(writer, "some bytes", 10);
        _exit(WriteAll(fds[1], "abc", 3) == EIO && BufferedFlush(writer) == EIO && writer.sent == 0 ? 0 : 102);
      },
      testing::ExitedWithCode(0), "");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
