// The start-up layer in this test process: the working directory stays the
// one the program was started in, and every way of ending (the normal end,
// Ctrl-C, an end signal, a run-time error stop) runs the restore step once;
// an end signal then ends the process by that signal. Each case runs in a
// child process, since it ends the process.
#include "support/shutdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "console/console.h"
#include "support/scripted_backend.h"

namespace fs = std::filesystem;

namespace {

// The restore step reports itself, so a test sees that it ran and how often.
void Restore() { std::fprintf(stderr, "restored\n"); }

std::string RestoredLine() { return "restored\n"; }

class ShutdownTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zemta-shutdown-XXXXXX").string();
    start_ = fs::canonical(mkdtemp(pattern.data())).string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(start_, ignored);
  }

  // In the child: starts up from the start directory with a console whose
  // stop is the program's, checks that the start directory is still
  // current, then runs `end`, which must end the process.
  void RunFromStart(const std::function<void(Console&)>& end) {
    static ScriptedBackend backend;
    static Console console;
    ConsoleInit(console, &backend);
    console.stop = SupportExit;
    if (chdir(start_.c_str()) != 0) _exit(90);
    SupportStartUp(Restore);
    if (fs::current_path() != start_) std::fprintf(stderr, "moved to %s\n", fs::current_path().c_str());
    end(console);
    _exit(91);
  }

  std::string start_;
};

}  // namespace

TEST_F(ShutdownTest, NormalEndRestoresOnceWhereTheProgramWasStarted) {
  EXPECT_EXIT(RunFromStart([](Console&) { std::exit(0); }), testing::ExitedWithCode(0), testing::Eq(RestoredLine()));
  EXPECT_EXIT(RunFromStart([](Console&) {
                SupportShutDown();
                SupportShutDown();
                SupportExit(7);
              }),
              testing::ExitedWithCode(7), testing::Eq(RestoredLine()));
}

TEST_F(ShutdownTest, CtrlCWhileWaitingForAKeyRestores) {
  EXPECT_EXIT(RunFromStart([](Console& console) {
                g_console_break = 1;
                WaitKey(console);
              }),
              testing::ExitedWithCode(255), testing::Eq(RestoredLine()));
}

TEST_F(ShutdownTest, EndSignalsRestoreThenEndByTheSignal) {
  // As the console acts on SIGTERM and SIGHUP: the status 128 + the signal,
  // which ends the process by the signal itself, handler or no handler.
  for (int signal_number : {SIGTERM, SIGHUP}) {
    EXPECT_EXIT(RunFromStart([signal_number](Console& console) {
                  signal(signal_number, [](int) {});
                  g_console_break = 128 + signal_number;
                  WaitKey(console);
                }),
                testing::KilledBySignal(signal_number), testing::Eq(RestoredLine()))
        << signal_number;
  }
  // Blocked, as it would be on a helper thread's mask.
  EXPECT_EXIT(RunFromStart([](Console&) {
                sigset_t blocked;
                sigemptyset(&blocked);
                sigaddset(&blocked, SIGTERM);
                sigprocmask(SIG_BLOCK, &blocked, nullptr);
                SupportExit(128 + SIGTERM);
              }),
              testing::KilledBySignal(SIGTERM), testing::Eq(RestoredLine()));
  // A status above 128 that is no signal is a plain status.
  EXPECT_EXIT(RunFromStart([](Console&) { SupportExit(255); }), testing::ExitedWithCode(255),
              testing::Eq(RestoredLine()));
}

TEST_F(ShutdownTest, RunTimeErrorRestoresThenReports) {
  EXPECT_EXIT(RunFromStart([](Console&) { RunTimeError(kRunTimeWriteError, "CloseOutput"); }),
              testing::ExitedWithCode(101), testing::Eq(RestoredLine() + "Runtime error 101 at CloseOutput.\n"));
  // Three digits, leading zeros included; after the shutdown, no second
  // restore.
  EXPECT_EXIT(RunFromStart([](Console&) {
                SupportShutDown();
                RunTimeError(5, "WriteScreen");
              }),
              testing::ExitedWithCode(5), testing::Eq(RestoredLine() + "Runtime error 005 at WriteScreen.\n"));
}

TEST_F(ShutdownTest, StartDirectoryRemovedDuringTheRunChangesNothing) {
  std::string start = start_;
  EXPECT_EXIT(RunFromStart([start](Console&) {
                fs::remove(start);
                std::exit(0);
              }),
              testing::ExitedWithCode(0), testing::Eq(RestoredLine()));
}

TEST_F(ShutdownTest, StartedInARemovedDirectory) {
  std::string start = start_;
  EXPECT_EXIT(
      {
        if (chdir(start.c_str()) != 0) _exit(90);
        fs::remove(start);
        SupportStartUp(Restore);
        std::exit(0);
      },
      testing::ExitedWithCode(0), testing::Eq(RestoredLine()));
}

TEST_F(ShutdownTest, WritesToAClosedPipeFailInsteadOfEndingTheProcess) {
  EXPECT_EXIT(RunFromStart([](Console&) {
                int ends[2];
                if (pipe(ends) != 0) _exit(92);
                close(ends[0]);
                errno = 0;
                bool failed = write(ends[1], "x", 1) < 0 && errno == EPIPE;
                std::exit(failed ? 0 : 93);
              }),
              testing::ExitedWithCode(0), testing::Eq(RestoredLine()));
}

TEST(RunTimeError, BeforeTheStartUpOnlyReports) {
  EXPECT_EXIT(RunTimeError(kRunTimeWriteError, "Early"), testing::ExitedWithCode(101),
              testing::Eq("Runtime error 101 at Early.\n"));
}
