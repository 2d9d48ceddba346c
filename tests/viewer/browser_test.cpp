// The web page in a real browser: headless Chromium draws it, and the
// screenshot must show each row's colours where the rows stand, 16 pixels
// apart and without gaps; an ANSImation's page shows its frames in turn.
// Skipped, saying so, where Chromium cannot be had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/view_test_support.h"

namespace {

std::string FindChromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// Far enough from a colour to be another: the browser may round a little.
bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 12 || d < -12) return false;
  }
  return true;
}

// Chromium, installed when it is not and can be; empty when it cannot.
std::string Chromium() {
  std::string chromium = FindChromium();
  if (chromium.empty()) {
    std::system("bash " ZEMTA_SOURCE_DIR "/scripts/setup.sh chromium >/dev/null 2>&1");
    chromium = FindChromium();
  }
  return chromium;
}

// A screenshot of the page `html` in `dir`, taken once the page has run for
// `budget_ms` of the browser's virtual time (its timers run in that time,
// whatever the machine's speed), or at once for 0.
void Screenshot(const std::string& chromium, const ScratchDir& dir, const std::string& html, int budget_ms,
                RgbImage* image) {
  std::string profile = dir.File("profile-" + std::to_string(budget_ms));
  std::string shot = dir.File("shot-" + std::to_string(budget_ms) + ".png");
  std::filesystem::create_directory(profile);
  std::vector<std::string> argv{chromium,
                                "--headless",
                                "--disable-gpu",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--user-data-dir=" + profile,
                                "--hide-scrollbars",
                                "--window-size=800,480",
                                "--screenshot=" + shot};
  if (budget_ms > 0) argv.push_back("--virtual-time-budget=" + std::to_string(budget_ms));
  argv.push_back("file://" + html);
  if (geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
  RunResult run = RunProgram(argv, 120);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(DecodePng(ReadBytes(shot), image)) << run.err;
}

TEST(Browser, ScreenshotShowsTheRowsColours) {
  std::string chromium = Chromium();
  if (chromium.empty()) GTEST_SKIP() << "Chromium is not installed and cannot be: the browser check is skipped";

  // Rows 0..15: twelve full blocks in each colour (bold for 8..15); rows
  // 16..23: twelve blanks on each background; row 24 blinks on blue.
  std::string art = "\x1b[2J";
  for (int colour = 0; colour < 16; ++colour) {
    static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    art += std::string("\x1b[0") + (colour >= 8 ? ";1" : "") + ";3" + std::to_string(kAnsi[colour & 7]) + "m";
    art += std::string(12, '\xdb') + "\r\n";
  }
  for (int colour = 0; colour < 8; ++colour) {
    static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    art += "\x1b[0;4" + std::to_string(kAnsi[colour]) + "m" + std::string(12, ' ') + "\x1b[0m\r\n";
  }
  ScratchDir dir;
  WriteBytes(dir.File("art.ans"), art);
  RunResult view = RunProgram({ViewPath(), dir.File("art.ans"), "--html", dir.File("art.html")});
  ASSERT_EQ(view.status, 0) << view.err;

  RgbImage image;
  ASSERT_NO_FATAL_FAILURE(Screenshot(chromium, dir, dir.File("art.html"), 0, &image));
  ASSERT_GE(image.height, 24 * 16);

  for (int row = 0; row < 24; ++row) {
    uint32_t want = row < 16 ? kVga[row] : kVga[row - 16];
    for (int cell = 2; cell < 10; ++cell) {
      uint32_t got = image.At(cell * 8 + 4, row * 16 + 8);
      EXPECT_TRUE(Near(got, want)) << "row " << row << " cell " << cell << ": " << std::hex << got << " instead of "
                                   << want;
    }
    // Beside the cells the page is black.
    EXPECT_TRUE(Near(image.At(400, row * 16 + 8), 0)) << "row " << row;
  }
}

// Three frames of blocks, red, green and blue, at 2 a second: each is shown
// for half a second of the page's time, the first again after the last.
TEST(Browser, AnimationShowsItsFramesInTurn) {
  std::string chromium = Chromium();
  if (chromium.empty()) GTEST_SKIP() << "Chromium is not installed and cannot be: the browser check is skipped";
  ScratchDir dir;
  WriteBytes(dir.File("anim.ans"), "\x1b[31m\xdb\xdb\xdb\xdb\r\n\x1b[H\x1b[32m\xdb\xdb\xdb\x1b[2J\x1b[34m\xdb\xdb");
  RunResult view = RunProgram({ViewPath(), dir.File("anim.ans"), "--html", dir.File("anim.html"), "--fps", "2"});
  ASSERT_EQ(view.status, 0) << view.err;
  struct Moment {
    int budget_ms;
    uint32_t colour;  // of the first cell
    uint32_t fourth;  // of the fourth cell
  };
  for (const Moment& m : {Moment{250, kVga[4], kVga[4]}, Moment{750, kVga[2], kVga[4]}, Moment{1250, kVga[1], 0},
                          Moment{1750, kVga[4], kVga[4]}}) {
    RgbImage image;
    ASSERT_NO_FATAL_FAILURE(Screenshot(chromium, dir, dir.File("anim.html"), m.budget_ms, &image));
    EXPECT_TRUE(Near(image.At(4, 8), m.colour)) << "at " << m.budget_ms << " ms: " << std::hex << image.At(4, 8);
    EXPECT_TRUE(Near(image.At(3 * 8 + 4, 8), m.fourth)) << "at " << m.budget_ms << " ms";
    // One frame at a time: nothing below the frame's one row.
    EXPECT_TRUE(Near(image.At(4, 16 + 8), 0)) << "at " << m.budget_ms << " ms";
  }
}

}  // namespace
