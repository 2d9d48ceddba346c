// The settings menu on the screen model with scripted keys: the settings
// screen, the selections and their fields, the pop-up lists, the custom
// message, and creating pictures from the menu again and again.
#include "app/menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/widgets.h"
#include "support/recording_backend.h"
#include "support/test_program.h"
#include "support/text.h"

namespace {

// The braces take the two characters as a list, so the leading zero stays in the string; built
// from a C literal, the text would end at that zero. An extended key is therefore two bytes in a
// script.
std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

const std::string kEnter = "\r";
const std::string kEsc = "\x1b";

// A started program whose settings come from the given arguments.
struct Menu {
  // The console is given a pointer to this backend and reads keys through it later, so the backend
  // must outlive the program. Members are destroyed in reverse order, which takes the program down
  // first; keep this one, and the random source, declared above it.
  RecordingBackend keys;
  ClockRandom random{20240601};
  Program program;

  // The order matters: the console needs its backend before start-up, and the arguments are parsed
  // last, so that the names they give replace the defaults set before.
  explicit Menu(const std::vector<std::string>& arguments = {}) {
    ConsoleInit(program.console, &keys);
    ProgramStartUp(program, &random);
    // Slot 0 is the program's own name, as in a real argument list, so the first test argument
    // lands in slot 1.
    std::vector<const char*> argv{"zemta"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    ParseCommandLine(program, static_cast<int>(argv.size()), argv.data());
  }

  // Runs the menu on these keys, which must end it.
  void Run(const std::string& script) {
    // The whole script is queued before the menu starts, because the menu runs in this call until
    // a key ends it. A script must therefore end in Q or Page Down. The two checks after it catch
    // a menu that stops early and one that asks for a key the script does not have.
    keys.Type(script);
    RunMenu(program);
    EXPECT_EQ(keys.remaining(), 0u) << "the menu ended before its keys ran out";
    EXPECT_EQ(keys.overruns(), 0) << "the menu read past its keys";
  }

  const Settings& settings() const { return program.settings; }
  // The screen as it stood at the last key read.
  const Screen& last() const { return keys.seen.back(); }
};

// The codes of `count` cells from (column, row).
std::string Cells(const Screen& screen, int column, int row, int count) {
  std::string out;
  // The result holds raw screen codes, one byte a cell, so a box line is compared as "\xBA".
  // ScreenRowText gives UTF-8 instead and drops trailing blanks; the two forms cannot be mixed in
  // one comparison.
  for (int i = 0; i < count; ++i) out += static_cast<char>(ScreenCharAt(screen, column + i, row));
  return out;
}

// Whether every cell of the rectangle has this attribute.
bool AllAttributes(const Screen& screen, int left, int top, int right, int bottom, uint8_t attribute) {
  // Both corners belong to the rectangle, so one row of a field is checked by giving the same top
  // and bottom. A rectangle with its ends swapped would hold no cells and pass.
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      if (ScreenAttributeAt(screen, column, row) != attribute) return false;
    }
  }
  return true;
}

// The names and pop-up places the menu must show.
struct ListEntry {
  const char* name;
  // The place of the first digit of the entry's number, not of its name. Numbers with two digits
  // start one column further left so that the names line up: "1) Default" at 18 and "11) Purple
  // Haze" at 17 both put the name at 21.
  int column;
  int row;
};

// The order is the numbering: tests take an entry's number from its position plus one, so an entry
// moved here changes the number it is expected under.
const ListEntry kPalettes[] = {{"Default", 18, 13},   {"Jungle", 43, 13},        {"Fire", 18, 14},
                               {"Water", 43, 14},     {"Boys & Girls", 18, 15},  {"Smoke", 43, 15},
                               {"Lava Flow", 18, 16}, {"Alpine Meadow", 43, 16}, {"Civil War", 18, 17},
                               {"Ice", 42, 17},       {"Purple Haze", 17, 18},   {"Day Glow", 42, 18},
                               {"Christmas", 17, 19}, {"Easter", 42, 19}};
// Colours in each palette, in the same order as the names above: palette 14, Easter, has 6.
const int kPaletteCounts[] = {8, 5, 4, 6, 5, 3, 5, 5, 5, 6, 6, 6, 7, 6};

const ListEntry kCharacterSets[] = {{"Ansi", 18, 13},          {"ALPHA", 43, 13},         {"alpha", 18, 14},
                                    {"AlPhA", 43, 14},         {"Numeric", 18, 15},       {"AlPhA-Ansi", 43, 15},
                                    {"ALPHA-Ansi", 18, 16},    {"alpha-Ansi", 43, 16},    {"AlPhA-Numeric", 18, 17},
                                    {"ALPHA-Numeric", 42, 17}, {"alpha-Numeric", 17, 18}, {"Everything", 42, 18},
                                    {"Custom", 17, 19}};
// One entry fewer than the names, since set 13 is typed by the user and has no fixed size. The
// mixed sets are sums of their parts: AlPhA-Ansi is 52 + 9 = 61 and ALPHA-Numeric is 26 + 10 = 36.
const int kCharacterSetCounts[] = {9, 26, 26, 52, 10, 61, 35, 35, 62, 36, 36, 222};

// --- The settings screen --------------------------------------------------

TEST(ShowMenu, DefaultScreenMatchesTheLayout) {
  Menu m;
  m.keys.Type("Q");
  EXPECT_EQ(ShowMenu(m.program), 'Q');
  ASSERT_EQ(m.keys.seen.size(), 1u);
  // The backend keeps a copy of the screen at each key it hands out, so the first copy is the menu
  // as drawn, just before Q is read.
  const Screen& shown = m.keys.seen[0];
  EXPECT_EQ(ScreenText(shown), ReadFile(ZEMTA_TEST_DATA "/menu_default_screen.txt"));
  EXPECT_EQ(ScreenAttributes(shown), ReadFile(ZEMTA_TEST_DATA "/menu_default_attributes.txt"));
  // These two look at raw codes, so they hold whatever the conversion to text does with line
  // characters.
  EXPECT_EQ(ScreenCharAt(shown, 14, 3), 181);
  EXPECT_EQ(ScreenCharAt(shown, 30, 3), 198);
  // The key is awaited on the trailing blank of "Selection: ".
  EXPECT_EQ(shown.column, 45);
  EXPECT_EQ(shown.row, 23);
}

TEST(ShowMenu, RedrawsWholeOverWhateverWasShown) {
  Menu m;
  // The background comes first: 4 and 14 give attribute 0x4E, which appears nowhere in the
  // expected screen once the menu is redrawn.
  SetColors(m.program.console, 4, 14);
  for (int row = 1; row <= 25; ++row) {
    MoveCursor(m.program.console, 1, row);
    // The last row gets 79 characters, because one in column 80 of row 25 would take the cursor
    // past the end of the screen and could scroll the rows already filled.
    PutText(m.program.console, std::string(row == 25 ? 79 : 80, '#'));
  }
  m.keys.Type("Q");
  ShowMenu(m.program);
  EXPECT_EQ(ScreenText(m.last()), ReadFile(ZEMTA_TEST_DATA "/menu_default_screen.txt"));
  // Blanks take the foreground in force, on black.
  std::string attributes = ReadFile(ZEMTA_TEST_DATA "/menu_default_attributes.txt");
  // The attributes are two hex digits a cell with a line end after each row. Stepping by whole
  // cells keeps a match from straddling two of them: in "70F0" the middle "0F" is no attribute.
  // The line end is skipped first, or every later row would be read one digit off.
  for (size_t i = 0; i + 1 < attributes.size(); i += 2) {
    if (attributes[i] == '\n') ++i;
    if (attributes.compare(i, 2, "0F") == 0) attributes.replace(i, 2, "0E");
  }
  EXPECT_EQ(ScreenAttributes(m.last()), attributes);
}

TEST(ShowMenu, ReturnsTheKeyWithOnlyLettersUpperCased) {
  // The backquote and the brace stand just outside a to z, at 96 and 123, and catch a range that
  // is one too wide. The codes from 128 up must come back unchanged as well, not as negative or
  // upper-cased characters.
  const std::vector<std::pair<uint8_t, uint8_t>> cases = {{'a', 'A'}, {'c', 'C'}, {'q', 'Q'},   {'z', 'Z'},
                                                          {'Q', 'Q'}, {'1', '1'}, {'`', '`'},   {'{', '{'},
                                                          {27, 27},   {13, 13},   {0xE1, 0xE1}, {0xFF, 0xFF}};
  for (auto [typed, returned] : cases) {
    Menu m;
    m.keys.Type(std::string(1, static_cast<char>(typed)));
    // The conversion to int prints the code as a number; a uint8_t would be written as a
    // character, perhaps an invisible one.
    EXPECT_EQ(ShowMenu(m.program), returned) << "typed " << int{typed};
  }
}

TEST(ShowMenu, ExtendedKeyGivesZeroThenItsScanCode) {
  Menu m;
  // Two keys take four calls: each call gives back one byte, first the zero and then the scan
  // code.
  m.keys.Type(Ext(kScanPageDown) + Ext(kScanCtrlRight));
  EXPECT_EQ(ShowMenu(m.program), 0);
  EXPECT_EQ(ShowMenu(m.program), kScanPageDown);
  EXPECT_EQ(ShowMenu(m.program), 0);
  // Scan code 116 is the code of "t": taken like the typed letter.
  EXPECT_EQ(ShowMenu(m.program), 'T');
}

TEST(ShowMenu, ShowsEveryPaletteAndCharacterSetName) {
  for (int number = 1; number <= 14; ++number) {
    Menu m;
    // Only the number is set and no palette is built, which is enough because the name shown
    // follows from the number alone.
    m.program.settings.palette_number = static_cast<int16_t>(number);
    m.keys.Type("Q");
    ShowMenu(m.program);
    std::string name = kPalettes[number - 1].name;
    // The label "3) Palette: " fills 12 cells from column 12, so the name starts at column 24. The
    // check after this one wants a blank straight behind it.
    EXPECT_EQ(Cells(m.last(), 12, 6, 12 + static_cast<int>(name.size())), "3) Palette: " + name);
    EXPECT_EQ(Cells(m.last(), 24 + static_cast<int>(name.size()), 6, 1), " ");
  }
  for (int number = 1; number <= 13; ++number) {
    Menu m;
    m.program.settings.charset_number = static_cast<int16_t>(number);
    m.keys.Type("Q");
    ShowMenu(m.program);
    std::string name = kCharacterSets[number - 1].name;
    // This label is 20 cells long, which puts the name at column 32.
    EXPECT_EQ(Cells(m.last(), 12, 10, 20 + static_cast<int>(name.size())), "7) Character Types: " + name);
    EXPECT_EQ(Cells(m.last(), 32 + static_cast<int>(name.size()), 10, 1), " ");
  }
}

TEST(ShowMenu, ShowsNumbersAndFusionMarks) {
  Menu m;
  Settings& s = m.program.settings;
  // The lowest view width and the highest save width, of two and three digits, show that the right
  // border keeps its column whatever the length of the number.
  s.view_width = 30;
  s.save_width = 255;
  s.fusion_marks = true;
  m.keys.Type("Q");
  ShowMenu(m.program);
  EXPECT_EQ(ScreenRowText(m.last(), 7), "         ║ 4) View Width: 30                                         ║");
  EXPECT_EQ(ScreenRowText(m.last(), 8), "         ║ 5) Save Width: 255                                        ║");
  EXPECT_EQ(ScreenRowText(m.last(), 9), "         ║ 6) Fusion X's: Yes                                        ║");
}

TEST(ShowMenu, LongInputNameIsWrittenInFullAndWrapsAtColumn80) {
  std::string name;
  for (int i = 0; i < 60; ++i) name += static_cast<char>('a' + i % 26);
  Menu m({name});
  m.keys.Type("Q");
  ShowMenu(m.program);
  // Columns 27 to 80 hold 54 characters. The other 6 of the 60 go on in columns 1 to 6 of the next
  // row, where cell 7 must still be blank.
  EXPECT_EQ(Cells(m.last(), 27, 4, 54), name.substr(0, 54));
  EXPECT_EQ(Cells(m.last(), 1, 5, 7), name.substr(54) + " ");
  // The wrapped rest ends before column 10, so the output row has to be whole, its border
  // included.
  EXPECT_EQ(Cells(m.last(), 10, 5, 28), "\xBA 2) Output file: DEFAULT.3D");
}

// --- File names -----------------------------------------------------------

TEST(RunMenu, InputNameIsEditedYellowOnCyanAndKeptAsTyped) {
  Menu m;
  m.Run("1" + kEsc + "c:\\pics\\cube.raw" + kEnter + "Q");
  const std::vector<Screen>& seen = m.keys.seen;
  ASSERT_GE(seen.size(), 3u);
  const Screen& editing = seen[1];  // the first key read by the field
  EXPECT_EQ(Cells(editing, 18, 23, 46), "Please Input Path and Filename for Input File.");
  EXPECT_EQ(ScreenCharAt(editing, 16, 22), 201);
  EXPECT_EQ(ScreenCharAt(editing, 66, 24), 188);
  // Attribute 0x1F is white on blue, the colours of the prompt box; the field itself is 0x3E,
  // yellow on cyan.
  EXPECT_TRUE(AllAttributes(editing, 16, 22, 66, 24, 0x1F));
  EXPECT_EQ(Cells(editing, 27, 4, 12), "YIN_YANG.RAW");
  EXPECT_TRUE(AllAttributes(editing, 27, 4, 38, 4, 0x3E)) << "the field is redrawn yellow on cyan";
  EXPECT_EQ(ScreenAttributeAt(editing, 26, 4), 0x3F);
  // The default name has 12 characters, so the cursor behind it stands at 27 + 12 = 39.
  EXPECT_EQ(editing.column, 39);
  EXPECT_EQ(editing.row, 4);

  // The last screen kept belongs to the Q that ends the menu, so the one before it was taken as
  // Enter was read, with the edited text still in the field.
  const Screen& typed = seen[seen.size() - 2];  // at the Enter key
  EXPECT_EQ(Cells(typed, 27, 4, 17), "c:\\pics\\cube.raw ");
  EXPECT_TRUE(AllAttributes(typed, 27, 4, 42, 4, 0x3E));

  // The setting is kept twice: an upper-cased name and a path with the letters as typed. The menu
  // shows the path.
  EXPECT_EQ(m.settings().input_name, "C:\\PICS\\CUBE.RAW");
  EXPECT_EQ(m.settings().input_path, "c:\\pics\\cube.raw");
  EXPECT_EQ(Cells(m.last(), 27, 4, 17), "c:\\pics\\cube.raw ");
  EXPECT_EQ(ScreenRowText(m.last(), 25), "");
}

TEST(RunMenu, OutputNameFieldTakesAtMost39Characters) {
  Menu m;
  // Of the 45 letters the last 6 are refused, and Enter still ends the field after them.
  m.Run("2" + kEsc + std::string(45, 'x') + kEnter + "Q");
  const Screen& editing = m.keys.seen[1];
  EXPECT_EQ(Cells(editing, 17, 23, 47), "Please Input Path and Filename for Output File.");
  EXPECT_EQ(ScreenCharAt(editing, 15, 22), 201);
  EXPECT_EQ(ScreenCharAt(editing, 66, 22), 187);
  EXPECT_TRUE(AllAttributes(editing, 28, 5, 37, 5, 0x3E));
  EXPECT_EQ(editing.column, 38);
  EXPECT_EQ(editing.row, 5);
  EXPECT_EQ(m.settings().output_name, std::string(39, 'X'));
  EXPECT_EQ(m.settings().output_path, std::string(39, 'x'));
  EXPECT_EQ(Cells(m.last(), 28, 5, 40), std::string(39, 'x') + " ");
}

TEST(RunMenu, ClearedNamesAreStoredEmpty) {
  Menu m;
  // Esc empties the field before Enter accepts it. Empty must be stored as empty: neither the old
  // name nor the default may come back.
  m.Run("1" + kEsc + kEnter + "2" + kEsc + kEnter + "Q");
  EXPECT_EQ(m.settings().input_name, "");
  EXPECT_EQ(m.settings().input_path, "");
  EXPECT_EQ(m.settings().output_name, "");
  EXPECT_EQ(m.settings().output_path, "");
  EXPECT_EQ(ScreenRowText(m.last(), 4), "         ║ 1) Input file:                                            ║");
  EXPECT_EQ(ScreenRowText(m.last(), 5), "         ║ 2) Output file:                                           ║");
}

// A name mended in the field keeps the case of every letter: "lower/cube.ra"
// mended to "lower/cube.raw" is opened as that, not as LOWER/CUBE.RAW.
TEST(RunMenu, NameEditedInTheFieldKeepsItsCase) {
  struct Case {
    std::string start;  // from the command line
    std::string keys;   // typed into the field before Enter
    std::string shown;  // on the field as the key Enter is read
    std::string kept;
  };
  const Case kCases[] = {
      {"pics/Cube.raw", "", "pics/Cube.raw", "pics/Cube.raw"},
      {"pics/Cube.raw", "\bw", "pics/Cube.raw", "pics/Cube.raw"},
      {"lower/cube.ra", "w", "lower/cube.raw", "lower/cube.raw"},
      {"lower/cube.raw", kEsc + "Mixed/Case.RAW", "Mixed/Case.RAW", "Mixed/Case.RAW"},
      {"a.raw", Ext(kScanHome) + "B/", "B/a.raw", "B/a.raw"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.start + " + keys " + Visible(c.keys));
    Menu m({c.start});
    m.Run("1" + c.keys + kEnter + "Q");
    // The second screen from the end, taken as Enter was read, while the field still showed the
    // edit.
    const Screen& at_enter = m.keys.seen[m.keys.seen.size() - 2];
    EXPECT_EQ(Cells(at_enter, 27, 4, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(m.settings().input_path, c.kept);
    EXPECT_EQ(m.settings().input_name, UpperCase(c.kept)) << "the upper-cased form follows";
    EXPECT_EQ(Cells(m.last(), 27, 4, static_cast<int>(c.kept.size()) + 1), c.kept + " ")
        << "the menu shows the name as typed";
  }
  // The output name the same way.
  Menu out({"in.raw", "Out/Picture.3d"});
  // The two backspaces remove "d" and "3", leaving "Out/Picture.", and then the capital D is
  // added.
  out.Run("2" + std::string("\b\bD") + kEnter + "Q");
  EXPECT_EQ(out.settings().output_path, "Out/Picture.D");
  EXPECT_EQ(Cells(out.last(), 28, 5, 14), "Out/Picture.D ");
}

// --- Pop-up lists ---------------------------------------------------------

TEST(RunMenu, PalettePopUpMatchesTheLayout) {
  Menu m;
  // One operand has to be a std::string, as two literals cannot be joined with +. The reads are
  // the menu, the digit 1, the digit 4, Enter and Q, so screen 1 is the pop-up with its field
  // still empty and screen 3 holds both digits.
  m.Run("3" + std::string("14") + kEnter + "Q");
  const Screen& popup = m.keys.seen[1];
  EXPECT_EQ(ScreenText(popup), ReadFile(ZEMTA_TEST_DATA "/menu_palette_popup_screen.txt"));
  // Every entry on a cyan strip inside the blue box.
  for (const ListEntry& entry : kPalettes) {
    // The number comes from the entry's address within the array, so the loop must go by
    // reference; the address of a copy would give nonsense.
    int number = static_cast<int>(&entry - kPalettes) + 1;
    // The digits, then ")" and a blank, then the name: "14) Easter" is 2 + 2 + 6 = 10 cells,
    // columns 42 to 51. The cells on either side must be blue, so that the strip fits the text
    // exactly.
    int length = static_cast<int>(std::to_string(number).size() + 2 + std::string(entry.name).size());
    EXPECT_TRUE(AllAttributes(popup, entry.column, entry.row, entry.column + length - 1, entry.row, 0x3F))
        << entry.name;
    EXPECT_EQ(ScreenAttributeAt(popup, entry.column - 1, entry.row), 0x1F) << entry.name;
    EXPECT_EQ(ScreenAttributeAt(popup, entry.column + length, entry.row), 0x1F) << entry.name;
  }
  EXPECT_TRUE(AllAttributes(popup, 15, 12, 65, 12, 0x1F));
  EXPECT_TRUE(AllAttributes(popup, 15, 20, 65, 21, 0x1F));
  EXPECT_TRUE(AllAttributes(popup, 29, 22, 53, 24, 0x1F));
  // The field starts empty, one blank after the colon.
  EXPECT_EQ(popup.column, 49);
  EXPECT_EQ(popup.row, 23);
  const Screen& typed = m.keys.seen[3];
  EXPECT_EQ(Cells(typed, 47, 23, 4), ": 14");
  EXPECT_TRUE(AllAttributes(typed, 49, 23, 50, 23, 0x3F)) << "typed white on cyan";
  EXPECT_EQ(m.settings().palette_number, 14);
  EXPECT_EQ(m.program.palette.count, 6);
  EXPECT_EQ(Cells(m.last(), 24, 6, 7), "Easter ");
}

TEST(RunMenu, PaletteNumbersAreMovedIntoRange) {
  // The field takes two characters, so "123" arrives as 12 and needs no clamping, while "99" is
  // brought down to 14. A dollar sign starts a hexadecimal number: $A is 10. Text that is not a
  // number throughout gives 1, even "3x", whose first digit is not used.
  const std::vector<std::pair<std::string, int>> cases = {{"", 1},    {"1", 1},    {"7", 7},  {"14", 14}, {"15", 14},
                                                          {"99", 14}, {"0", 1},    {"-5", 1}, {"$A", 10}, {"x", 1},
                                                          {" 3", 3},  {"123", 12}, {"3x", 1}};
  for (const auto& [typed, number] : cases) {
    Menu m;
    // Start from another palette so that a pop-up that does nothing shows.
    m.program.settings.palette_number = 6;
    // No other palette has three colours as this one has, so a palette left unbuilt after the
    // selection fails the count check in every case.
    BuildPalette(m.program.palette, 6);
    m.Run("3" + typed + kEnter + "Q");
    EXPECT_EQ(m.settings().palette_number, number) << "typed \"" << typed << "\"";
    EXPECT_EQ(m.program.palette.count, kPaletteCounts[number - 1]) << "typed \"" << typed << "\"";
    std::string name = kPalettes[number - 1].name;
    EXPECT_EQ(Cells(m.last(), 24, 6, static_cast<int>(name.size())), name);
  }
}

TEST(RunMenu, CharacterSetPopUpShowsEveryEntryAtItsPlace) {
  Menu m;
  m.Run("7" + std::string("5") + kEnter + "Q");
  const Screen& popup = m.keys.seen[1];
  for (const ListEntry& entry : kCharacterSets) {
    // As with the palettes, the position in the table gives the number, so the entry has to be a
    // reference into the array.
    std::string text = std::to_string(&entry - kCharacterSets + 1) + ") " + entry.name;
    EXPECT_EQ(Cells(popup, entry.column, entry.row, static_cast<int>(text.size())), text);
    EXPECT_EQ(ScreenAttributeAt(popup, entry.column, entry.row), 0x3F);
  }
  // This is where a fourteenth entry would stand, under number 12 in the right-hand column.
  EXPECT_EQ(Cells(popup, 42, 19, 20), std::string(20, ' ')) << "thirteen entries only";
  // The 24 characters of the prompt end in column 50, so with one blank after the colon the field
  // starts at column 52.
  EXPECT_EQ(Cells(popup, 27, 23, 27), "Select a character type:   ");
  EXPECT_EQ(ScreenCharAt(popup, 25, 22), 201);
  EXPECT_EQ(ScreenCharAt(popup, 56, 24), 188);
  EXPECT_EQ(popup.column, 52);
  EXPECT_EQ(popup.row, 23);
  EXPECT_EQ(m.settings().charset_number, 5);
  EXPECT_EQ(m.program.charset.count, 10);
  EXPECT_EQ(Cells(m.last(), 32, 10, 8), "Numeric ");
}

TEST(RunMenu, CharacterSetNumbersAreMovedIntoRange) {
  // The same rules as for palettes, but with 13 as the top. Results here stop at 12, because 13
  // opens a second field that needs keys of its own; that case follows the loop.
  const std::vector<std::pair<std::string, int>> cases = {{"", 1},  {"0", 1},   {"-3", 1}, {"x", 1},
                                                          {"2", 2}, {"12", 12}, {"$C", 12}};
  for (const auto& [typed, number] : cases) {
    Menu m;
    m.program.settings.charset_number = 3;
    BuildStandardCharacterSet(m.program.charset, 3);
    m.Run("7" + typed + kEnter + "Q");
    EXPECT_EQ(m.settings().charset_number, number) << "typed \"" << typed << "\"";
    EXPECT_EQ(m.program.charset.count, kCharacterSetCounts[number - 1]) << "typed \"" << typed << "\"";
  }
  // Above the top: 13, the custom message, which asks for its text.
  Menu m;
  m.Run("7" + std::string("99") + kEnter + "Message" + kEnter + "Q");
  EXPECT_EQ(m.settings().charset_number, 13);
  // The count marks the end of the set; the characters are not read as a zero-ended string.
  EXPECT_EQ(std::string(m.program.charset.chars, m.program.charset.chars + m.program.charset.count), "Message");
}

// --- The custom message ---------------------------------------------------

std::string ActiveSet(const Program& p) { return std::string(p.charset.chars, p.charset.chars + p.charset.count); }

TEST(RunMenu, CustomMessageIsKeptExactlyAsTyped) {
  Menu m;
  m.Run("7" + std::string("13") + kEnter + "Hello World" + kEnter + "Q");
  const Screen& prompt = m.keys.seen[4];  // the message field's first key
  EXPECT_EQ(ScreenRowText(prompt, 23),
            std::string(12, ' ') + "║ Type Message (7 to 20 letters):" + std::string(23, ' ') + "║");
  EXPECT_EQ(ScreenCharAt(prompt, 13, 22), 201);
  EXPECT_EQ(ScreenCharAt(prompt, 69, 22), 187);
  EXPECT_TRUE(AllAttributes(prompt, 13, 22, 69, 24, 0x1F));
  EXPECT_EQ(prompt.column, 47);
  EXPECT_EQ(prompt.row, 23);
  // The message field's first key is read at screen 4, and the 11 characters of the message put
  // Enter at 4 + 11 = 15.
  const Screen& typed = m.keys.seen[15];  // at the Enter key
  EXPECT_EQ(Cells(typed, 46, 23, 12), " Hello World");
  EXPECT_TRUE(AllAttributes(typed, 47, 23, 57, 23, 0x3F));

  EXPECT_EQ(m.settings().charset_number, 13);
  EXPECT_EQ(ActiveSet(m.program), "Hello World");
  EXPECT_EQ(m.program.charset.count, 11);
  // The menu names the set "Custom" and does not show the message itself.
  EXPECT_EQ(Cells(m.last(), 32, 10, 7), "Custom ");
  EXPECT_EQ(ScreenRowText(m.last(), 23), "                                ║ Selection:   ║");
}

TEST(RunMenu, CustomMessageTakesAtMost20Characters) {
  Menu m;
  // 25 letters are typed, a to y; the field stops at t, the twentieth, and ignores the other five.
  m.Run("7" + std::string("13") + kEnter + "abcdefghijklmnopqrstuvwxy" + kEnter + "Q");
  EXPECT_EQ(ActiveSet(m.program), "abcdefghijklmnopqrst");
}

// A letter typed as UTF-8 reaches the field as its code page 437 code (é is
// 130, ß 225); control keys are not taken.
TEST(RunMenu, CustomMessageTakesCodePage437LettersAndNoControlKey) {
  Menu m;
  // The codes 1, 9, 26 and 127 must vanish while 130 and 225 stay. EditLine, by its own tests,
  // ignores codes such as 128 and 200, so this field needs a wider filter than that one.
  m.Run("7" + std::string("13") + kEnter + "Caf\x82\x01\t\x1a\x7f\xe1" + kEnter + "Q");
  EXPECT_EQ(ActiveSet(m.program), "Caf\x82\xe1");
}

TEST(RunMenu, CustomMessageIsReplacedAndStartsEmptyEachTime) {
  Menu m;
  m.Run("7" + std::string("13") + kEnter + "Hello" + kEnter +  // the message
        "7" + "2" + kEnter +                                   // another set replaces it
        "7" + "13" + kEnter + kEnter +                         // an empty message
        "Q");
  // The third pop-up's message field, at its first key: nothing from before.
  const Screen& again = m.keys.seen[m.keys.seen.size() - 2];
  EXPECT_EQ(Cells(again, 47, 23, 20), std::string(20, ' '));
  EXPECT_EQ(again.column, 47);
  EXPECT_EQ(m.settings().charset_number, 13);
  // The number stays 13 although the set is empty, so code that uses the active set has to cope
  // with a count of 0.
  EXPECT_EQ(m.program.charset.count, 0) << "an empty message gives an empty set";
  EXPECT_EQ(Cells(m.last(), 32, 10, 7), "Custom ");
}

TEST(PromptCustomMessage, MessageBecomesTheActiveSet) {
  Menu m;
  // White on cyan, 0x3F, is in force before the call. The box is drawn in other colours, so the
  // last check shows that the prompt leaves 0x3F in force when it returns.
  SetColors(m.program.console, 3, 15);
  m.keys.Type("A b~" + kEnter);
  PromptCustomMessage(m.program);
  EXPECT_EQ(ActiveSet(m.program), "A b~");
  EXPECT_EQ(Cells(m.program.console.screen, 15, 23, 31), "Type Message (7 to 20 letters):");
  EXPECT_EQ(CurrentAttribute(m.program.console), 0x3F);
}

// --- Widths and fusion marks ----------------------------------------------

struct WidthCase {
  char key;
  std::string typed;  // typed after Esc has cleared the field
  // A pointer to the member lets one table and one loop serve both widths.
  int16_t Settings::*setting;
  int expected;
};

TEST(RunMenu, WidthsAreMovedToTheNearestBound) {
  // Both fields take three characters, so "1234" is read as 123: too wide for the view, which
  // becomes 80, but a valid save width. "$50" is hexadecimal for 80. An empty or unreadable entry
  // gives the lowest width, not the value held before.
  const std::vector<WidthCase> cases = {
      {'4', "100", &Settings::view_width, 80},  {'4', "5", &Settings::view_width, 30},
      {'4', "x", &Settings::view_width, 30},    {'4', "", &Settings::view_width, 30},
      {'4', "55", &Settings::view_width, 55},   {'4', "1234", &Settings::view_width, 80},
      {'4', "-80", &Settings::view_width, 30},  {'4', "$50", &Settings::view_width, 80},
      {'5', "999", &Settings::save_width, 255}, {'5', "10", &Settings::save_width, 25},
      {'5', "25", &Settings::save_width, 25},   {'5', "1234", &Settings::save_width, 123},
      {'5', "x", &Settings::save_width, 25}};
  for (const WidthCase& w : cases) {
    Menu m;
    m.Run(std::string(1, w.key) + kEsc + w.typed + kEnter + "Q");
    // The dot in w.setting binds tighter than the member-pointer operator, so the pointer is
    // fetched first and then applied to the settings.
    EXPECT_EQ(m.settings().*w.setting, w.expected) << w.key << " typed \"" << w.typed << "\"";
  }
}

TEST(RunMenu, WidthIsEditedInPlaceWithoutAMessage) {
  Menu m;
  // The first 5 is typed behind the 79 of the view width; the second one is read by the menu and
  // selects the save width. The reads are the menu, the field, its Enter, the menu, the field's
  // Enter and Q.
  m.Run("4" + std::string("5") + kEnter + "5" + kEnter + "Q");
  const Screen& view = m.keys.seen[1];
  EXPECT_EQ(view.column, 29) << "the cursor starts after 79";
  EXPECT_EQ(view.row, 7);
  // The text equals the plain menu screen, which shows that no prompt box is opened for a width.
  EXPECT_EQ(ScreenText(view), ReadFile(ZEMTA_TEST_DATA "/menu_default_screen.txt"));
  const Screen& typed = m.keys.seen[2];
  EXPECT_EQ(Cells(typed, 27, 7, 4), "795 ");
  EXPECT_TRUE(AllAttributes(typed, 27, 7, 29, 7, 0x3F));
  // The field held 795, which is brought down to the highest view width.
  EXPECT_EQ(m.settings().view_width, 80);
  const Screen& save = m.keys.seen[4];
  EXPECT_EQ(save.column, 29);
  EXPECT_EQ(save.row, 8);
  EXPECT_EQ(m.settings().save_width, 79) << "Enter alone keeps the value";
}

TEST(RunMenu, FusionMarksToggle) {
  Menu m;
  m.Run("66Q");
  EXPECT_EQ(Cells(m.keys.seen[1], 27, 9, 4), "Yes ");
  // The blank after "No" matters: it has to cover the last letter of the "Yes" shown before.
  EXPECT_EQ(Cells(m.keys.seen[2], 27, 9, 4), "No  ");
  EXPECT_FALSE(m.settings().fusion_marks);
  Menu once;
  once.Run("6Q");
  EXPECT_TRUE(once.settings().fusion_marks);
}

// --- Keys that end the menu or do nothing ---------------------------------

TEST(RunMenu, OtherKeysOnlyRedrawTheScreen) {
  Menu m;
  // This must be a copy. A reference would follow the running menu and make the comparisons below
  // compare each setting with itself.
  const Settings before = m.settings();
  // Seven single-byte keys and two extended ones give nine waits. The two scan codes also go
  // through the menu as keys and must select nothing.
  m.Run("Z8\x1b\r ?" + Ext(kScanUp) + Ext(kScanF1) + "q");
  EXPECT_EQ(m.keys.seen.size(), 9u) << "one pass for each key; a scan code is read without waiting";
  std::string screen = ReadFile(ZEMTA_TEST_DATA "/menu_default_screen.txt");
  for (const Screen& s : m.keys.seen) EXPECT_EQ(ScreenText(s), screen);
  EXPECT_EQ(m.settings().input_name, before.input_name);
  EXPECT_EQ(m.settings().palette_number, before.palette_number);
  EXPECT_EQ(m.settings().view_width, before.view_width);
  EXPECT_EQ(m.settings().fusion_marks, before.fusion_marks);
  EXPECT_TRUE(m.program.quit);
}

TEST(RunMenu, PageDownEndsTheMenu) {
  Menu m;
  m.Run(Ext(kScanPageDown));
  EXPECT_TRUE(m.program.quit);
}

TEST(RunMenu, SettingsSurviveManySelections) {
  Menu m;
  // Each selection is followed by others, so a later one that disturbs an earlier setting shows in
  // the final screen. The "7" and "10" choose set 10, and the "6" before them is the fusion
  // toggle, which takes no Enter.
  m.Run("3" + std::string("4") + kEnter + "4" + kEsc + "60" + kEnter + "5" + kEsc + "100" + kEnter + "6" + "7" + "10" +
        kEnter + "2" + kEsc + "pic.3d" + kEnter + "Q");
  const Screen& s = m.last();
  EXPECT_EQ(ScreenRowText(s, 5), "         ║ 2) Output file: pic.3d                                    ║");
  EXPECT_EQ(ScreenRowText(s, 6), "         ║ 3) Palette: Water                                         ║");
  EXPECT_EQ(ScreenRowText(s, 7), "         ║ 4) View Width: 60                                         ║");
  EXPECT_EQ(ScreenRowText(s, 8), "         ║ 5) Save Width: 100                                        ║");
  EXPECT_EQ(ScreenRowText(s, 9), "         ║ 6) Fusion X's: Yes                                        ║");
  EXPECT_EQ(ScreenRowText(s, 10), "         ║ 7) Character Types: ALPHA-Numeric                         ║");
}

// --- Creating pictures ----------------------------------------------------

const std::string kHeader = "\x1b[40m\x1b[2J\x1b[1m\r\n";

TEST(RunMenu, CreateGeneratesAndReturnsToTheMenuWithTheSameSettings) {
  TempDir dir;
  WriteFile(dir.File("Depth.raw"), "0000\r\n0110\r\n0000\r\n");
  Menu m;
  // Names with capitals, typed into the fields: the files are opened as typed.
  std::string script = "1" + kEsc + dir.File("Depth.raw") + kEnter + "2" + kEsc + dir.File("Out.3d") + kEnter + "4" +
                       kEsc + "40" + kEnter;
  // Each picture ends with two key waits; the read after them is the menu.
  std::vector<size_t> waits;
  std::string first_picture;
  // This runs at each key read, after the screen for that read has been kept, and gets the read's
  // index. It is the only chance to see the first picture, since the second one is written to the
  // same file.
  m.keys.at_read = [&](size_t read) {
    if (ScreenRowText(m.keys.seen[read], 25) == "Press Any Key to Continue...") waits.push_back(read);
    // With the first wait at read n, the second is n + 1, and n + 2 is the menu reading F9: the
    // first picture is saved and the second not yet begun.
    if (waits.size() == 1 && read == waits[0] + 2) first_picture = ReadFile(dir.File("Out.3d"));
  };
  m.Run(script + "C" + "xx" + Ext(kScanF9) + "xx" + "Q");

  const std::vector<Screen>& seen = m.keys.seen;
  // This stops the test on failure, because the next line reads the second element.
  ASSERT_EQ(waits.size(), 2u) << "C and F9 each create a picture";
  // The next first wait is 3 reads on: the second wait, the menu and then the new picture. The
  // scan code of F9 adds none, as it is read without a wait.
  ASSERT_EQ(waits[1], waits[0] + 3);
  std::string saved = UpperCase(dir.File("Out.3d")) + " successfully saved.  Press Any Key...";
  for (size_t wait : waits) {
    std::string message = ScreenRowText(seen[wait + 1], 23);
    // The temporary directory's path differs between machines. When the whole message would pass
    // 75 characters its name may be shortened, so only the fixed words are looked for then.
    EXPECT_NE(message.find(saved.size() <= 75 ? saved : "successfully saved."), std::string::npos) << message;
    // Back on the menu with everything as it was set.
    const Screen& again = seen[wait + 2];
    EXPECT_EQ(Cells(again, 35, 23, 11), "Selection: ");
    EXPECT_EQ(Cells(again, 27, 7, 3), "40 ");
    EXPECT_EQ(Cells(again, 27, 4, static_cast<int>(dir.File("Depth.raw").size())), dir.File("Depth.raw"));
  }
  EXPECT_EQ(m.settings().input_path, dir.File("Depth.raw"));
  EXPECT_EQ(m.settings().output_path, dir.File("Out.3d"));
  EXPECT_EQ(m.settings().view_width, 40);

  // The second picture was written anew, with fresh random choices.
  std::string second_picture = ReadFile(dir.File("Out.3d"));
  // Both files must start with the escape sequences for a black background, a cleared screen and
  // bold text; what follows is allowed to differ, and the last check demands that it does.
  ASSERT_EQ(first_picture.compare(0, kHeader.size(), kHeader), 0) << Visible(first_picture);
  ASSERT_EQ(second_picture.compare(0, kHeader.size(), kHeader), 0) << Visible(second_picture);
  EXPECT_NE(first_picture, second_picture);
}

TEST(RunMenu, FailedCreateReturnsToTheMenuUnchanged) {
  TempDir dir;
  Menu m;
  SetInputName(m.program.settings, dir.File("missing.raw"));
  SetOutputName(m.program.settings, dir.File("out.3d"));
  m.Run("C" + std::string("x") + "Q");
  // Three reads: the menu, one key to leave the error box, and the menu again. A picture that
  // succeeds waits for two keys instead.
  ASSERT_EQ(m.keys.seen.size(), 3u);
  EXPECT_NE(ScreenRowText(m.keys.seen[1], 23).find("ERROR: Unable to Open Input file."), std::string::npos);
  EXPECT_NE(ScreenRowText(m.keys.seen[1], 24).find(dir.File("missing.raw") + ": No such file or directory"),
            std::string::npos);
  // An input that cannot be opened must not leave an output file behind.
  EXPECT_FALSE(FileExists(dir.File("out.3d")));
  EXPECT_EQ(m.settings().input_path, dir.File("missing.raw"));
  EXPECT_NE(ScreenRowText(m.last(), 23).find("Selection:"), std::string::npos);
}

// An output name that makes the success message longer than the screen: the
// box stays on the screen and the message stays readable.
TEST(RunMenu, LongOutputNameKeepsTheSuccessBoxOnTheScreen) {
  TempDir dir;
  WriteFile(dir.File("map.raw"), "00\r\n");
  Menu m;
  SetInputName(m.program.settings, dir.File("map.raw"));
  // The run of o's shrinks as the directory path grows, so the full name has the same length on
  // every machine. The path may not be longer than 60 characters, since the unsigned difference
  // would wrap to a huge count.
  std::string output = dir.File(std::string(60 - dir.path.size(), 'o') + ".3d");
  SetOutputName(m.program.settings, output);
  m.Run("C" + std::string("xx") + "Q");
  // The reads are the menu, the two waits of the picture and the menu, so the success box is on
  // the third screen.
  ASSERT_EQ(m.keys.seen.size(), 4u);
  const Screen& done = m.keys.seen[2];
  EXPECT_EQ(ScreenCharAt(done, 1, 22), 201);
  EXPECT_EQ(ScreenCharAt(done, 80, 22), 187);
  EXPECT_EQ(ScreenCharAt(done, 80, 24), 188);
  // The name loses its middle; its start, its end and the rest of the
  // message stay whole.
  std::string text = ScreenRowText(done, 23);
  std::string name = UpperCase(output);
  // The box line takes three bytes in UTF-8 and the blank one, so 12 bytes reach exactly through
  // the first 8 characters of the name.
  EXPECT_EQ(text.substr(0, 12), "\xE2\x95\x91 " + name.substr(0, 8)) << text;
  EXPECT_NE(text.find("..."), std::string::npos) << text;
  EXPECT_NE(text.find(name.substr(name.size() - 8) + " successfully saved.  Press Any Key..."), std::string::npos)
      << text;
  EXPECT_EQ(ScreenRowText(done, 25), "");
  // Only the message is shortened; the file itself is created under the full name.
  EXPECT_TRUE(FileExists(output));
}

}  // namespace
