// The PNG and the page are as wide as the picture: the width of its SAUCE
// record, or else the widest row the replay drew, and 80 columns with
// --full; the text stays as the console showed it.
#include <gtest/gtest.h>

#include "sauce/sauce.h"
#include "support/view_test_support.h"

namespace {

// The page's rows: the glyphs of each "<span>" row, tags and all, counted
// as cells by the glyph spans they hold.
int PageColumns(const std::string& html) {
  const size_t start = html.find("<pre class=\"picture\"><span>");
  const size_t end = html.find("\n</span>", start);
  if (start == std::string::npos || end == std::string::npos) return -1;
  std::string row = html.substr(start, end - start);
  int cells = 0;
  bool in_tag = false;
  for (size_t i = row.find("<span>") + 6; i < row.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(row[i]);
    if (c == '<') in_tag = true;
    if (!in_tag && (c & 0xC0) != 0x80) ++cells;  // one per UTF-8 character
    if (c == '>') in_tag = false;
  }
  return cells;
}

TEST(PageWidth, TheRecordsTheWidestRowsOrAllEighty) {
  ScratchDir dir;
  WriteBytes(dir.File("map.raw"), TestDepthMap(6));
  MakePicture(dir.File("map.raw"), dir.File("w55.3D"), {"-w55", "--seed", "1"});
  MakePicture(dir.File("map.raw"), dir.File("w55-record.3D"), {"-w55", "--title", "T", "--seed", "1"});
  SauceFields forty{"Forty", "", "", "20261225", 50, 40, 2};
  WriteBytes(dir.File("forty.ans"), std::string(50, 'w') + SauceAppendix(forty));
  // Line feeds alone: the rows that scroll off the screen hold no glyph.
  std::string feeds;
  for (int i = 0; i < 30; ++i) feeds += "\r\n";
  WriteBytes(dir.File("blank.ans"), feeds);
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> options;
    bool piped;
    int columns;
  };
  const Case cases[] = {
      {"no record: the widest row", "w55.3D", {}, false, 55},
      {"no record, piped", "w55.3D", {}, true, 55},
      {"--full", "w55.3D", {"--full"}, false, 80},
      {"zemta's record says 80", "w55-record.3D", {}, false, 80},
      {"a record of 40 columns", "forty.ans", {}, false, 40},
      {"a record of 40 columns, --full", "forty.ans", {"--full"}, false, 40},
      {"nothing drawn", "blank.ans", {}, false, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv;
    const std::string outputs = " --png '" + dir.File("out.png") + "' --html '" + dir.File("out.html") + "'";
    std::string command;
    for (const std::string& o : c.options) command += " " + o;
    if (c.piped) {
      argv = {"/bin/sh", "-c", "cat '" + dir.File(c.file) + "' | '" + ViewPath() + "' -" + outputs + command};
    } else {
      argv = {"/bin/sh", "-c", "'" + ViewPath() + "' '" + dir.File(c.file) + "'" + outputs + command};
    }
    RunResult r = RunProgram(argv);
    ASSERT_EQ(r.status, 0) << r.err;
    RgbImage image;
    ASSERT_TRUE(DecodePng(ReadBytes(dir.File("out.png")), &image));
    EXPECT_EQ(image.width, c.columns * 8);
    EXPECT_EQ(PageColumns(ReadBytes(dir.File("out.html"))), c.columns);
  }
  // The text keeps the console's columns: a record's, else all 80.
  RunResult text = RunProgram({ViewPath(), dir.File("w55.3D")});
  ASSERT_EQ(text.status, 0);
  const size_t first_row = text.out.find('\n') + 1;
  EXPECT_NE(text.out.find(std::string(25, ' ') + "\x1b[0m\n", first_row), std::string::npos)
      << "the rows of a picture 55 wide run on blank to the 80th column";
}

}  // namespace
