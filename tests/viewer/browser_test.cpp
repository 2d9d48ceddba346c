// The web page in a real browser: headless Chromium draws it, and the
// screenshot must show each row's colours where the rows stand, 16 pixels
// apart and without gaps. Skipped, saying so, where Chromium cannot be had.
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

TEST(Browser, ScreenshotShowsTheRowsColours) {
  std::string chromium = FindChromium();
  if (chromium.empty()) {
    std::system("bash " ZEMTA_SOURCE_DIR "/scripts/setup.sh chromium >/dev/null 2>&1");
    chromium = FindChromium();
  }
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

  std::filesystem::create_directory(dir.File("profile"));
  std::vector<std::string> argv{chromium,
                                "--headless",
                                "--disable-gpu",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--user-data-dir=" + dir.File("profile"),
                                "--hide-scrollbars",
                                "--window-size=800,480",
                                "--screenshot=" + dir.File("shot.png"),
                                "file://" + dir.File("art.html")};
  if (geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
  RunResult shot = RunProgram(argv, 120);
  ASSERT_EQ(shot.status, 0) << shot.err;
  RgbImage image;
  ASSERT_TRUE(DecodePng(ReadBytes(dir.File("shot.png")), &image)) << shot.err;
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

}  // namespace
