// Pictures made by the built zemta, shown by the built zemta-view: the
// console's cells and colours must come out of every output. The reference
// is the replay of the .3D on the console model, itself checked against an
// independent decoder of the file format; the text is checked on a model of
// a terminal that holds its wrap and in a real tmux pane, the PNG pixel by
// pixel, the web page by reading its rows back and, once, in a browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "support/ansi_viewer.h"
#include "support/cp437.h"
#include "support/terminal_model.h"
#include "support/view_test_support.h"

namespace {

struct PictureCase {
  const char* name;
  std::vector<std::string> options;
};

// Tests are named by their case.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

const PictureCase kPictures[] = {
    {"view30_save79", {"-w30"}},
    {"view30_save25_marks", {"-w30", "-s25", "-fy", "-p3"}},
    {"view55_save79_marks", {"-w55", "-fy", "-p2"}},
    {"view55_save255", {"-w55", "-s255", "-t12", "-p12"}},  // every character; black on black too
    {"view79_save25", {"-w79", "-s25"}},
    {"view79_save255_marks", {"-w79", "-s255", "-fy", "-p6"}},
    {"view79_message", {"-w79", "-cHELLO77", "-p6"}},
    {"view79_markup_message", {"-w79", "-cA<B&C>\"D'", "-p4"}},  // escaped on the page
    {"view80_save79", {"-w80"}},
    {"view80_save25_marks", {"-w80", "-s25", "-fy", "-p9"}},
    {"view80_save255", {"-w80", "-s255", "-p14"}},
    {"view80_message_marks", {"-w80", "-fy", "-cHELLO77", "-s25"}},
};

constexpr int kMapRows = 14;

// Every picture made and shown once for the whole suite.
struct Shown {
  std::string picture, text, html, png, stdout_text;
  ConsoleRows console;
};

class Pictures : public testing::TestWithParam<PictureCase> {
 public:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    WriteBytes(dir_->File("map.raw"), TestDepthMap(kMapRows));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
    shown_.clear();
  }

 protected:
  const Shown& Get() {
    const PictureCase& c = GetParam();
    auto found = shown_.find(c.name);
    if (found != shown_.end()) return found->second;
    Shown s;
    std::string base = dir_->File(c.name);
    MakePicture(dir_->File("map.raw"), base + ".3D", c.options);
    s.picture = ReadBytes(base + ".3D");
    RunResult r = RunProgram(
        {ViewPath(), base + ".3D", "--text", base + ".txt", "--html", base + ".html", "--png", base + ".png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    RunResult plain = RunProgram({ViewPath(), base + ".3D"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    s.stdout_text = plain.out;
    s.text = ReadBytes(base + ".txt");
    s.html = ReadBytes(base + ".html");
    s.png = ReadBytes(base + ".png");
    s.console = ReplayBytes(s.picture);
    return shown_[c.name] = s;
  }

  static ScratchDir* dir_;
  static std::map<std::string, Shown> shown_;
};

ScratchDir* Pictures::dir_ = nullptr;
std::map<std::string, Shown> Pictures::shown_;

bool HasOption(const PictureCase& c, const std::string& option) {
  for (const std::string& o : c.options)
    if (o == option) return true;
  return false;
}

// The width of the case's PNG and page, which are as wide as the widest row
// of the picture: its view width, or the focusing marks (four X, one
// starting separation apart) where they reach farther.
int PictureWidth(const PictureCase& c) {
  int view = 79, separation = 12;
  for (const std::string& o : c.options) {
    if (o.rfind("-w", 0) == 0) view = std::stoi(o.substr(2));
    if (o.rfind("-c", 0) == 0) separation = std::min<int>(static_cast<int>(o.size()) - 2, 20);
  }
  return std::max(view, HasOption(c, "-fy") ? 4 * separation : 0);
}

// Compares a terminal's first rows with the console's, cell by cell; only
// the first difference is reported.
void ExpectShowsConsole(const TerminalModel& t, const ConsoleRows& console) {
  ASSERT_EQ(t.error, "");
  ASSERT_GE(t.rows.size(), console.chars.size());
  for (size_t r = 0; r < console.chars.size(); ++r) {
    for (size_t x = 0; x < 80; ++x) {
      const TerminalCell& cell = t.rows[r][x];
      uint8_t want_char = static_cast<uint8_t>(console.chars[r][x]);
      uint8_t want_attr = static_cast<uint8_t>(console.attrs[r][x]);
      int got_char = TerminalCellCharacter(cell);
      int got_attr = TerminalCellAttribute(cell);
      bool same_char = got_char == want_char || (IsBlankCharacter(want_char) && got_char >= 0 &&
                                                 IsBlankCharacter(static_cast<uint8_t>(got_char)));
      ASSERT_TRUE(same_char && got_attr == want_attr)
          << "row " << r << " column " << x << ": console " << int{want_char} << "/" << std::hex << int{want_attr}
          << ", terminal " << std::dec << got_char << "/" << std::hex << got_attr;
    }
  }
}

TEST_P(Pictures, ReplayAgreesWithAnIndependentDecoder) {
  const Shown& s = Get();
  // The file's header line leaves a blank row; then the marks, then a row
  // for each map line.
  size_t expected_rows = 1 + (HasOption(GetParam(), "-fy") ? 1 : 0) + kMapRows;
  ASSERT_EQ(s.console.chars.size(), expected_rows);
  ViewedPicture viewed = ViewAnsi(s.picture);
  ASSERT_EQ(viewed.error, "");
  ASSERT_EQ(viewed.rows.size(), expected_rows);
  for (size_t r = 0; r < expected_rows; ++r) {
    for (int x = 0; x < 80; ++x) {
      const ViewedCell& v = viewed.rows[r][x];
      uint8_t c = static_cast<uint8_t>(s.console.chars[r][x]);
      uint8_t a = static_cast<uint8_t>(s.console.attrs[r][x]);
      if (v.colour < 0) {
        ASSERT_TRUE(c == ' ' && (a & 0xF0) == 0) << "row " << r << " column " << x;
      } else {
        ASSERT_EQ(c, v.character) << "row " << r << " column " << x;
        ASSERT_EQ(a, v.colour) << "row " << r << " column " << x;
      }
    }
  }
  // Piece by piece the replay is the same.
  ConsoleRows pieces = ReplayBytes(s.picture, 80, 7);
  EXPECT_EQ(pieces.chars, s.console.chars);
  EXPECT_EQ(pieces.attrs, s.console.attrs);
}

TEST_P(Pictures, TextOnATerminalThatHoldsItsWrap) {
  const Shown& s = Get();
  EXPECT_EQ(s.text, s.stdout_text);
  EXPECT_EQ(s.text.find('\r'), std::string::npos);
  TerminalModel t;
  TerminalFeed(t, s.text, true);
  ExpectShowsConsole(t, s.console);
  EXPECT_EQ(t.rows.size(), s.console.chars.size());
  // Every line ends with the colours reset, the text too.
  size_t lines = 0;
  for (size_t at = s.text.find('\n'); at != std::string::npos; at = s.text.find('\n', at + 1)) {
    ++lines;
    ASSERT_GE(at, 4u);
    EXPECT_EQ(s.text.substr(at - 4, 4), "\x1b[0m");
  }
  EXPECT_EQ(lines, s.console.chars.size());
  EXPECT_EQ(s.text.back(), '\n');
}

// The text shown by cat in an 80-column tmux pane, read back from tmux.
TEST_P(Pictures, TextInA80ColumnTmuxPane) {
  const Shown& s = Get();
  std::string base = dir_->File(GetParam().name);
  // A server of its own for each case: one that is still going down after
  // the case before would refuse the next session on the same socket.
  std::string socket = "zemta-view-test-" + std::to_string(getpid()) + "-" + GetParam().name;
  std::string done = base + ".done";
  int height = static_cast<int>(s.console.chars.size()) + 4;
  std::string tmux = "tmux -u -f /dev/null -L " + socket;
  std::string command = tmux + " new-session -d -x 80 -y " + std::to_string(height) + " \"cat '" + base +
                        ".txt'; touch '" + done + "'; sleep 600\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (int i = 0; i < 1000 && !std::filesystem::exists(done); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string capture = base + ".capture";
  std::string grab = tmux + " capture-pane -N -e -p -t 0 -S 0 -E " + std::to_string(height - 1) + " >'" + capture + "'";
  int grabbed = std::system(grab.c_str());
  std::system((tmux + " kill-server").c_str());
  ASSERT_EQ(grabbed, 0);
  ASSERT_TRUE(std::filesystem::exists(done)) << "cat did not finish in the pane";
  TerminalModel t;
  TerminalFeed(t, ReadBytes(capture), true);
  ExpectShowsConsole(t, s.console);
}

TEST_P(Pictures, PngCellsHoldTheirTwoColours) {
  const Shown& s = Get();
  RgbImage image;
  ASSERT_TRUE(DecodePng(s.png, &image));
  const int width = PictureWidth(GetParam());
  ASSERT_EQ(image.width, width * 8);
  ASSERT_EQ(image.height, static_cast<int>(s.console.chars.size()) * 16);
  for (size_t r = 0; r < s.console.chars.size(); ++r) {
    for (int x = 0; x < width; ++x) {
      uint8_t c = static_cast<uint8_t>(s.console.chars[r][x]);
      uint8_t a = static_cast<uint8_t>(s.console.attrs[r][x]);
      uint32_t fg = kVga[a & 15], bg = kVga[(a >> 4) & 7];
      int fg_pixels = 0, bg_pixels = 0, other = 0;
      for (int py = 0; py < 16; ++py) {
        for (int px = 0; px < 8; ++px) {
          uint32_t p = image.At(x * 8 + px, static_cast<int>(r) * 16 + py);
          if (p == fg)
            ++fg_pixels;
          else if (p == bg)
            ++bg_pixels;
          else
            ++other;
        }
      }
      ASSERT_EQ(other, 0) << "row " << r << " column " << x;
      if (fg == bg) continue;
      if (IsBlankCharacter(c)) {
        ASSERT_EQ(fg_pixels, 0) << "row " << r << " column " << x;
      } else if (c == 219) {
        ASSERT_EQ(bg_pixels, 0) << "row " << r << " column " << x;
      } else {
        ASSERT_GT(fg_pixels, 0) << "row " << r << " column " << x << " character " << int{c};
        ASSERT_GT(bg_pixels, 0) << "row " << r << " column " << x << " character " << int{c};
      }
    }
  }
}

// The page's rows read back: the glyphs, their colour classes and blink.
ConsoleRows ReadPage(const std::string& html, std::string* error) {
  ConsoleRows rows;
  size_t at = html.find("<pre class=\"picture\">");
  if (at == std::string::npos) {
    *error = "no picture";
    return rows;
  }
  at += 21;
  auto take = [&](const std::string& s) {
    if (html.compare(at, s.size(), s) != 0) return false;
    at += s.size();
    return true;
  };
  while (take("<span>")) {
    std::string chars, attrs;
    while (take("<span class=\"f")) {
      int fg = 0, bg = 0;
      char blink[3] = {0};
      int used = 0;
      if (std::sscanf(html.c_str() + at, "%d b%d%n", &fg, &bg, &used) < 2) {
        *error = "bad class at " + std::to_string(at);
        return rows;
      }
      at += static_cast<size_t>(used);
      bool blinking = take(" k");
      (void)blink;
      if (!take("\">")) {
        *error = "bad span at " + std::to_string(at);
        return rows;
      }
      size_t end = html.find("</span>", at);
      std::string text = html.substr(at, end - at);
      at = end + 7;
      for (size_t i = 0; i < text.size();) {
        char32_t cp;
        if (text.compare(i, 4, "&lt;") == 0)
          cp = '<', i += 4;
        else if (text.compare(i, 4, "&gt;") == 0)
          cp = '>', i += 4;
        else if (text.compare(i, 5, "&amp;") == 0)
          cp = '&', i += 5;
        else if (text[i] == '<' || text[i] == '>' || text[i] == '&') {
          *error = "unescaped markup in a row";
          return rows;
        } else {
          unsigned char b = static_cast<unsigned char>(text[i]);
          size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
          cp = n == 1 ? b : b & (0x7F >> n);
          for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
          i += n;
        }
        chars += static_cast<char>(Cp437FromCodePoint(cp));
        attrs += static_cast<char>((blinking ? 0x80 : 0) | (bg << 4) | fg);
      }
    }
    if (!take("\n</span>")) {
      *error = "row not closed at " + std::to_string(at);
      return rows;
    }
    rows.chars.push_back(chars);
    rows.attrs.push_back(attrs);
  }
  if (!take("</pre>")) *error = "picture not closed at " + std::to_string(at);
  return rows;
}

TEST_P(Pictures, PageRowsReadAsTheConsole) {
  const Shown& s = Get();
  std::string error;
  ConsoleRows page = ReadPage(s.html, &error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(page.chars.size(), s.console.chars.size());
  const int width = PictureWidth(GetParam());
  for (size_t r = 0; r < page.chars.size(); ++r) {
    ASSERT_EQ(page.attrs[r], s.console.attrs[r].substr(0, width)) << "row " << r;
    ASSERT_EQ(page.chars[r].size(), static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
      uint8_t want = static_cast<uint8_t>(s.console.chars[r][x]);
      uint8_t got = static_cast<uint8_t>(page.chars[r][x]);
      ASSERT_TRUE(got == want || (IsBlankCharacter(want) && IsBlankCharacter(got))) << "row " << r << " column " << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Pictures, testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
