// The start-up layer in this test process: the program directory is current
// during the run, and every way of ending (the normal end, Ctrl-C, a run-time
// error stop) runs the shutdown once, which brings back the start directory
// and then the start-up terminal mode. Each case runs in a child process,
// since it changes directory and ends the process.
#include "support/shutdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "console/console.h"
#include "support/scripted_backend.h"
#include "support/directory.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStartMode = 42;

// Reports each mode change on the standard error stream together with the
// directory current at that moment, so the order of the shutdown's two steps
// shows in the child's output.
class ModeBackend : public ScriptedBackend {
 public:
  int GetMode() override { return kStartMode; }
  void SetMode(int mode) override {
    std::fprintf(stderr, "mode %d in %s\n", mode, fs::current_path().c_str());
  }
};

std::string TestProgramDirectory() {
  return fs::canonical(testing::internal::GetArgvs()[0]).parent_path().string();
}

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

  // In the child: starts up from the start directory with a console that
  // lives until the end, checks that the program directory is current, then
  // runs `end`, which must end the process.
  void RunFromStart(const std::function<void(Console&)>& end) {
    static ModeBackend backend;
    static Console console;
    ConsoleInit(console, &backend);
    if (chdir(start_.c_str()) != 0) _exit(90);
    SupportStartUp(console, "unused");
    if (fs::current_path() != TestProgramDirectory()) {
      std::fprintf(stderr, "running in %s\n", fs::current_path().c_str());
    }
    end(console);
    _exit(91);
  }

  std::string RestoredLine() const {
    return "mode " + std::to_string(kStartMode) + " in " + start_ + "\n";
  }

  std::string start_;
};

}  // namespace

TEST_F(ShutdownTest, NormalEndRestoresDirectoryThenMode) {
  EXPECT_EXIT(RunFromStart([](Console&) { std::exit(0); }), testing::ExitedWithCode(0),
              testing::Eq(RestoredLine()));
  EXPECT_EXIT(RunFromStart([](Console&) { std::exit(7); }), testing::ExitedWithCode(7),
              testing::Eq(RestoredLine()));
}

TEST_F(ShutdownTest, RunsOnceEvenWhenCalledAgain) {
  EXPECT_EXIT(RunFromStart([](Console&) {
                SupportShutDown();
                SupportShutDown();
                std::exit(0);
              }),
              testing::ExitedWithCode(0), testing::Eq(RestoredLine()));
}

TEST_F(ShutdownTest, CtrlCWhileWaitingForAKeyRestores) {
  EXPECT_EXIT(RunFromStart([](Console& console) {
                g_console_break = 1;
                ReadKey(console);
              }),
              testing::ExitedWithCode(255), testing::Eq(RestoredLine()));
}

TEST_F(ShutdownTest, RunTimeErrorRestoresThenReports) {
  EXPECT_EXIT(RunFromStart([](Console&) { RunTimeError(kRunTimeWriteError, "CloseOutput"); }),
              testing::ExitedWithCode(101),
              testing::Eq(RestoredLine() + "Runtime error 101 at CloseOutput.\n"));
  // Three digits, leading zeros included.
  EXPECT_EXIT(RunFromStart([](Console&) { RunTimeError(5, "WriteScreen"); }),
              testing::ExitedWithCode(5),
              testing::Eq(RestoredLine() + "Runtime error 005 at WriteScreen.\n"));
}

TEST_F(ShutdownTest, RunTimeErrorAfterTheShutdownDoesNotRestoreAgain) {
  EXPECT_EXIT(RunFromStart([](Console&) {
                SupportShutDown();
                RunTimeError(kRunTimeWriteError, "Present");
              }),
              testing::ExitedWithCode(101),
              testing::Eq(RestoredLine() + "Runtime error 101 at Present.\n"));
}

TEST_F(ShutdownTest, StartDirectoryRemovedDuringTheRunIsARunTimeError) {
  // The terminal mode is still restored, in the directory the program was
  // left in, before the report.
  std::string start = start_;
  EXPECT_EXIT(RunFromStart([start](Console&) {
                fs::remove(start);
                std::exit(0);
              }),
              testing::ExitedWithCode(ENOENT),
              testing::Eq("mode " + std::to_string(kStartMode) + " in " + TestProgramDirectory() +
                          "\nRuntime error 002 at SupportShutDown.\n"));
}

TEST_F(ShutdownTest, StartedInARemovedDirectoryEndsInTheRoot) {
  std::string start = start_;
  EXPECT_EXIT(
      {
        static ModeBackend backend;
        static Console console;
        ConsoleInit(console, &backend);
        if (chdir(start.c_str()) != 0) _exit(90);
        fs::remove(start);
        SupportStartUp(console, "unused");
        std::exit(0);
      },
      testing::ExitedWithCode(0), testing::Eq("mode 42 in /\n"));
}

TEST(RunTimeError, BeforeTheStartUpOnlyReports) {
  EXPECT_EXIT(RunTimeError(kRunTimeWriteError, "Early"), testing::ExitedWithCode(101),
              testing::Eq("Runtime error 101 at Early.\n"));
}
