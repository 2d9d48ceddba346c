// Words to maps: the raised parts are the letters, line breaks stack them,
// letters beyond ASCII render, FIGlet fonts are read as figlet draws them,
// and everything fits inside the map.
#include "depthmap/text_map.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "depthmap/figlet_font.h"
#include "depthmap/font_lookup.h"
#include "depthmap/text_lines.h"
#include "depthmap_test_support.h"

namespace {

std::vector<std::string> TextRows(const std::string& words, const MapSizing& sizing = {},
                                  const std::string& font = {}) {
  DepthGrid grid;
  std::string error;
  bool font_failed = false;
  if (!TextToMap(words, font, sizing, grid, error, font_failed)) {
    ADD_FAILURE() << words << ": " << error;
    return {};
  }
  return GridRows(grid);
}

// The map's frame: the given width, the first and last columns and the
// first and last rows far, and the letters reaching the nearest level.
void ExpectFramed(const std::vector<std::string>& rows, size_t columns, char nearest, bool anti_aliased = true) {
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.size(), 24u);
  EXPECT_EQ(rows.front().find_first_not_of('0'), std::string::npos);
  EXPECT_EQ(rows.back().find_first_not_of('0'), std::string::npos);
  bool reaches = false, bevel = false;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), columns);
    EXPECT_EQ(row.front(), '0');
    EXPECT_EQ(row.back(), '0');
    EXPECT_EQ(row.find_first_not_of(std::string("0123456789").substr(0, nearest - '0' + 1)), std::string::npos) << row;
    reaches |= row.find(nearest) != std::string::npos;
    for (char c : row) bevel |= c > '0' && c < nearest;
  }
  EXPECT_TRUE(reaches) << "no cell at the nearest level";
  if (anti_aliased) {
    EXPECT_TRUE(bevel) << "no anti-aliased edge between the levels";
  }
}

TEST(TextMap, EachLetterOfHelloIsOneRaisedPart) {
  std::vector<std::string> rows = TextRows("HELLO");
  ExpectFramed(rows, 66, '5');
  std::vector<Part> parts = RaisedParts(rows);
  ASSERT_EQ(parts.size(), 5u);
  for (size_t i = 1; i < parts.size(); ++i) EXPECT_GT(parts[i].left, parts[i - 1].right) << "letters in order";
  // Large: the letters use most of the width.
  EXPECT_GT(parts.back().right - parts.front().left, 50);
}

TEST(TextMap, SizedForThePicturesWidthAndMessage) {
  MapSizing sizing;
  sizing.view_width = 40;
  sizing.separation = 7;  // -w40 -chello77
  std::vector<std::string> rows = TextRows("HELLO", sizing);
  ExpectFramed(rows, 32, '4');
  EXPECT_EQ(RaisedParts(rows).size(), 5u);
  sizing.levels = 3;
  ExpectFramed(TextRows("HELLO", sizing), 32, '2');
}

TEST(TextMap, ALineBreakStacksTheLines) {
  for (const char* words : {"HI\\nHO", "HI\nHO"}) {
    std::vector<std::string> rows = TextRows(words);
    ExpectFramed(rows, 66, '5');
    std::vector<Part> parts = RaisedParts(rows);
    ASSERT_EQ(parts.size(), 4u) << words;
    // Two letters above, two below, an empty row between.
    EXPECT_LT(parts[0].bottom, parts[2].top);
    EXPECT_LT(parts[1].bottom, parts[3].top);
    EXPECT_EQ(parts[0].top, parts[1].top);
  }
}

// The words as lines of letters: UTF-8 decoded, each byte that is no UTF-8
// one U+FFFD, both kinds of line break, tabs as blanks, controls dropped.
TEST(TextLines, WordsAreDecodedIntoLines) {
  struct Case {
    std::string words;
    std::vector<std::u32string> lines;
  };
  const Case cases[] = {
      {"HI", {U"HI"}},
      {"A\\nB\nC", {U"A", U"B", U"C"}},
      {"caf\xc3\xa9\r\n\xf0\x9f\x98\x80", {U"caf\u00e9", U"\U0001F600"}},
      {"a\tb\x01\x7f", {U"a b"}},
      {"\xe9t\xe9", {U"\ufffdt\ufffd"}},                    // Latin-1
      {"\xc0\xaf!", {U"\ufffd\ufffd!"}},                    // over-long
      {"\xed\xa0\x80", {U"\ufffd\ufffd\ufffd"}},            // a surrogate
      {"\xf4\x90\x80\x80", {U"\ufffd\ufffd\ufffd\ufffd"}},  // past U+10FFFF
      {"\xe2\x96z", {U"\ufffd\ufffdz"}},                    // broken off
      {"ok\xe2\x96", {U"ok\ufffd\ufffd"}},                  // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTextLines(c.words), c.lines) << c.words;
}

TEST(TextMap, LettersBeyondAsciiRender) {
  std::vector<std::string> accented = TextRows("Ünïcødé");
  std::vector<std::string> plain = TextRows("Unicode");
  ExpectFramed(accented, 66, '5');
  // The dots over the capital reach above it: the map is taller.
  EXPECT_GT(accented.size(), plain.size());
  EXPECT_GE(RaisedParts(accented).size(), 7u);
}

// The files of the installed outline fonts that have the letter, as
// fontconfig lists them (no colour bitmap fonts).
std::vector<std::string> FontsWith(char32_t letter) {
  std::vector<std::string> files;
  if (!FcInit()) return files;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* charset = FcCharSetCreate();
  FcCharSetAddChar(charset, letter);
  FcPatternAddCharSet(pattern, FC_CHARSET, charset);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_COLOR, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    FcBool colour = FcFalse;
    if (FcPatternGetBool(set->fonts[i], FC_COLOR, 0, &colour) == FcResultMatch && colour) continue;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
      files.push_back(reinterpret_cast<const char*>(file));
    }
  }
  if (set != nullptr) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcCharSetDestroy(charset);
  FcPatternDestroy(pattern);
  FcFini();
  return files;
}

TEST(TextMap, ALetterTheFontLacksIsDrawnInAnInstalledFontThatHasItOrNamed) {
  struct Case {
    const char* words;
    char32_t letter;
    const char* font;
  };
  // A mathematical bold A, which DejaVu Sans Bold lacks and DejaVu Serif
  // Bold has; Hebrew, which DejaVu Sans Mono lacks; an emoji DejaVu Sans
  // has, and one no font here has; a private-use letter no font has.
  const Case cases[] = {{"\U0001D400", 0x1D400, ""},
                        {"\u05D0", 0x5D0, "DejaVu Sans Mono"},
                        {"\U0001F600", 0x1F600, ""},
                        {"\U0001F916", 0x1F916, ""},
                        {"\uE000", 0xE000, ""}};
  int drawn = 0, refused = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const std::vector<std::string> fonts = FontsWith(c.letter);
    DepthGrid grid;
    std::string error;
    bool font_failed = false;
    // All ten levels, so that the faintest edge of a letter still joins it.
    MapSizing fine;
    fine.levels = 10;
    const bool made = TextToMap(std::string("A") + c.words, c.font, fine, grid, error, font_failed);
    if (fonts.empty()) {
      // Refused, and named: its code and the letter itself.
      ++refused;
      EXPECT_FALSE(made);
      EXPECT_FALSE(font_failed);
      char code[16];
      std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(c.letter));
      EXPECT_EQ(error, std::string("no installed font has ") + code + " (" + c.words + ")");
      continue;
    }
    // Drawn: alone, it is exactly the letter in one of the fonts that have
    // it; beside an A of the font asked for, it is a part of its own.
    ++drawn;
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(RaisedParts(GridRows(grid)).size(), 2u);
    const std::vector<std::string> alone = TextRows(c.words, MapSizing{}, c.font);
    bool same = false;
    for (const std::string& file : fonts) same |= TextRows(c.words, MapSizing{}, file) == alone;
    EXPECT_TRUE(same) << "not the letter of any of the " << fonts.size() << " fonts that have it";
  }
  EXPECT_GT(drawn, 0);
  EXPECT_GT(refused, 0);
  // Letters that are never drawn need no font; two letters no font has
  // are named in one line, each once.
  EXPECT_EQ(TextRows("HI\u200D\uFE0F"), TextRows("HI"));
  DepthGrid grid;
  std::string error;
  bool font_failed = false;
  EXPECT_FALSE(TextToMap("\uE000x\uE001\uE000", "", MapSizing{}, grid, error, font_failed));
  EXPECT_EQ(error, "no installed font has U+E000 (\uE000), U+E001 (\uE001)");
  // A control character of C1 is named escaped, never sent as it is.
  EXPECT_FALSE(TextToMap("A\u0085", "", MapSizing{}, grid, error, font_failed));
  EXPECT_NE(error.find("U+0085 (\\xc2\\x85)"), std::string::npos) << error;
}

TEST(TextMap, LongWordsAreShrunkNeverCut) {
  const std::string words = "THE QUICK BROWN FOX";
  std::vector<std::string> rows = TextRows(words);
  ExpectFramed(rows, 66, '5');
  // Every letter is there (none of these has a separate dot).
  EXPECT_EQ(RaisedParts(rows).size(), 16u);
  MapSizing few_rows;
  few_rows.rows = 7;
  std::vector<std::string> low = TextRows("HELLO", few_rows);
  ASSERT_EQ(low.size(), 7u);
  ExpectFramed(low, 66, '5');
  EXPECT_EQ(RaisedParts(low).size(), 5u);
  MapSizing narrow;
  narrow.columns = 20;
  std::vector<std::string> thin = TextRows("HELLO", narrow);
  ExpectFramed(thin, 20, '5');
  EXPECT_EQ(RaisedParts(thin).size(), 5u);
}

TEST(TextMap, WordsThatCannotFitAreRefused) {
  DepthGrid grid;
  std::string error;
  bool font_failed = true;
  EXPECT_FALSE(TextToMap(std::string(300, 'W'), "", MapSizing{}, grid, error, font_failed));
  EXPECT_FALSE(font_failed);
  EXPECT_NE(error.find("fit"), std::string::npos) << error;
  for (const char* empty : {"", "   ", "\\n", "\n\t"}) {
    EXPECT_FALSE(TextToMap(empty, "", MapSizing{}, grid, error, font_failed)) << empty;
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
  }
}

// A FIGlet font of two-row letters: the end marks (@, @@ on the last row)
// are not drawn, the hardblank is an empty cell, and a tagged character
// comes after the required ones.
std::string TinyFiglet() {
  std::string font = "flf2a$ 2 2 8 0 1\nA tiny font for the tests\n";
  for (int c = 32; c <= 126; ++c) {
    if (c == 'A') {
      font += "/\\@\n$ ##@@\n";
    } else if (c == 'B') {
      font += "B $@\n BB@@\n";
    } else {
      font += "@\n@@\n";
    }
  }
  for (int i = 0; i < 7; ++i) font += "@\n@@\n";
  font += "0x263A smiling face\n:)@\n()@@\n";
  return font;
}

TEST(FigletFont, DrawnCharactersAreCoveredCells) {
  FigletFont font;
  std::string error;
  ASSERT_TRUE(ParseFigletFont(TinyFiglet(), font, error)) << error;
  EXPECT_EQ(font.height, 2);
  Coverage c;
  ASSERT_TRUE(DrawFigletText(font, {U"AB\u263A"}, 66, 22, c, error)) << error;
  ASSERT_EQ(c.width, 4 + 3 + 2);
  ASSERT_EQ(c.height, 2);
  std::string drawn;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) drawn += c.at(x, y) > 0 ? '#' : '.';
    drawn += '|';
  }
  EXPECT_EQ(drawn, "##..#..##|..##.####|");
  EXPECT_FALSE(ParseFigletFont("not a font\n", font, error));
  EXPECT_FALSE(ParseFigletFont("flf2a$ 0 0 0 0 0\n", font, error));
}

TEST(FigletFont, LettersTheFontLacksAreRefusedByName) {
  const std::string tiny = ScratchDirectory() + "/lacking.flf";
  {
    std::FILE* f = std::fopen(tiny.c_str(), "w");
    std::fputs(TinyFiglet().c_str(), f);
    std::fclose(f);
  }
  DepthGrid grid;
  std::string error;
  bool font_failed = true;
  EXPECT_FALSE(TextToMap("AB\u00C9A\U0001F600", tiny, MapSizing{}, grid, error, font_failed));
  EXPECT_FALSE(font_failed);
  EXPECT_EQ(error, "the font has no U+00C9 (\u00C9), U+1F600 (\U0001F600)");
  // Its own letters, tagged ones too, are drawn.
  EXPECT_TRUE(TextToMap("AB\u263A", tiny, MapSizing{}, grid, error, font_failed)) << error;
}

TEST(FigletFont, AMapFromAFigletFontIsWhatFigletDrawsAtFullWidth) {
  const std::string standard = std::string(kFigletDirectory) + "/standard.flf";
  if (!std::filesystem::exists(standard)) {
    GTEST_SKIP() << "figlet's fonts are not installed (bash scripts/setup.sh figlet)";
  }
  std::FILE* pipe = popen(("figlet -W -w 1000 -f " + standard + " HELLO 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> drawn;
  char line[2048];
  while (std::fgets(line, sizeof(line), pipe) != nullptr) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    drawn.push_back(text);
  }
  if (pclose(pipe) != 0 || drawn.empty()) GTEST_SKIP() << "the figlet program is not installed";
  while (!drawn.empty() && drawn.back().empty()) drawn.pop_back();
  std::vector<std::string> rows = TextRows("HELLO", MapSizing{}, "standard.flf");
  ASSERT_EQ(rows.size(), drawn.size() + 2);
  // Where figlet drew a character the map is at the nearest level, and
  // nowhere else; the drawing is centred in the map.
  size_t first = std::string::npos, width = 0;
  for (const auto& d : drawn) {
    first = std::min(first, d.find_first_not_of(' '));
    width = std::max(width, d.size());
  }
  width -= first;
  const size_t left = 1 + (64 - width) / 2;
  for (size_t r = 0; r < drawn.size(); ++r) {
    for (size_t x = 0; x < 66; ++x) {
      size_t i = x - left + first;
      bool ink = x >= left && i < drawn[r].size() && drawn[r][i] != ' ';
      EXPECT_EQ(rows[r + 1][x], ink ? '5' : '0') << "row " << r << " column " << x;
    }
  }
}

TEST(FontLookup, NamesFilesAndFigletFonts) {
  FontChoice choice;
  std::string error;
  ASSERT_TRUE(FindFont("", choice, error)) << error;
  EXPECT_FALSE(choice.figlet);
  EXPECT_NE(choice.path.find("DejaVuSans-Bold"), std::string::npos) << choice.path;
  ASSERT_TRUE(FindFont("DejaVu Sans Mono", choice, error)) << error;
  EXPECT_NE(choice.path.find("DejaVuSansMono"), std::string::npos) << choice.path;
  EXPECT_FALSE(FindFont("No Such Family Anywhere", choice, error));
  EXPECT_FALSE(FindFont("nosuchfont.flf", choice, error));
  EXPECT_NE(error.find("figlet"), std::string::npos) << error;
  std::string tiny = ScratchDirectory() + "/tiny.flf";
  {
    std::FILE* f = std::fopen(tiny.c_str(), "w");
    std::fputs(TinyFiglet().c_str(), f);
    std::fclose(f);
  }
  ASSERT_TRUE(FindFont(tiny, choice, error)) << error;
  EXPECT_TRUE(choice.figlet);
  ExpectFramed(TextRows("AB", MapSizing{}, tiny), 66, '5', false);
}

}  // namespace
