// The settings menu: the settings screen, redrawn whole from the settings on
// every pass, and the selections that edit the file names, pick a palette
// and a character set, edit the two widths, switch the fusion marks and
// create a picture. The menu keeps no state of its own; it changes the
// program's settings, palette and character set in place.
#include "app/menu.h"

#include <string>

#include "app/program.h"
#include "console/line_editor.h"
#include "console/widgets.h"
#include "generation/stereogram.h"
#include "support/text.h"

namespace {

constexpr uint8_t kWhite = 15;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kCyan = 3;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kBlack = 0;
constexpr uint8_t kMessageRow = 22;
constexpr uint8_t kTitleLeft = 181;   // vertical single and left double
constexpr uint8_t kTitleRight = 198;  // vertical single and right double
// The custom message's field: as many letters as a row's strip can hold,
// typed on the message row's text line from column 47.
constexpr int kMessageFieldLength = kMaxStartSeparation;
constexpr int kMessageFieldColumn = 47;

// Where each setting's value stands on the settings screen, on the row of
// its label; the names and the widths are also edited there, the names in
// fields that end at column 66.
struct Place {
  int column;
  int row;
};
constexpr int kLabelColumn = 12;
constexpr Place kInputName = {27, 4};
constexpr Place kOutputName = {28, 5};
constexpr Place kPaletteValue = {24, 6};
constexpr Place kViewWidthValue = {27, 7};
constexpr Place kSaveWidthValue = {27, 8};
constexpr Place kFusionValue = {27, 9};
constexpr Place kCharacterSetValue = {32, 10};
constexpr int kNameFieldEnd = 67;

void WriteAt(Console& c, int column, int row, const std::string& text) {
  MoveCursor(c, column, row);
  WriteText(c, text);
}

void WriteAt(Console& c, Place at, const std::string& text) { WriteAt(c, at.column, at.row, text); }

// Blanks the bottom four rows, black on black, after a prompt.
void ClearMessageArea(Console& c) { DrawFrame(c, 1, kMessageRow, 79, 3, kBlack, kBlack); }

// Where entry `number` of a pop-up list stands: odd numbers on the left, even
// on the right, two to a row from row 13, with the ")" always in column 19
// or 44.
int EntryColumn(int number) {
  int bracket = number % 2 == 1 ? 19 : 44;
  return bracket - static_cast<int>(std::to_string(number).size());
}

int EntryRow(int number) { return 12 + (number + 1) / 2; }

// Keys "3" and "7": the numbered list over the menu, then the number typed
// into a two-character field that starts empty. Returns the number moved
// into 1..count.
int PickFromList(Console& c, int count, const char* (*name)(int), const std::string& prompt, int field_column) {
  DrawFrame(c, 15, 12, 50, 9, kBlue, kWhite);
  // The entries are written in the menu's white on cyan, so each stands on a
  // cyan strip inside the blue box.
  for (int number = 1; number <= count; ++number) {
    WriteAt(c, EntryColumn(number), EntryRow(number), std::to_string(number) + ") " + name(number));
  }
  ShowMessage(c, prompt, kBlue, kWhite, kMessageRow);
  int number = ReadInteger(EditLine(c, field_column, kMessageRow + 1, 2, ""));
  if (number > count) number = count;
  if (number < 1) number = 1;
  return number;
}

void PickPalette(Program& p) {
  p.settings.palette_number =
      static_cast<int16_t>(PickFromList(p.console, kPaletteCount, PaletteName, "Select a palette:   ", 49));
  BuildPalette(p.palette, p.settings.palette_number);
  ClearMessageArea(p.console);
}

void PickCharacterSet(Program& p) {
  p.settings.charset_number = static_cast<int16_t>(
      PickFromList(p.console, kCharacterSetCount, CharacterSetName, "Select a character type:   ", 52));
  BuildCharacterSet(p, p.settings.charset_number);
  ClearMessageArea(p.console);
}

// Keys "1" and "2": the name is edited yellow on cyan over the value on
// show, and kept exactly as typed, an empty name included: the file is
// opened under it, on a file system that tells the cases apart.
void EditFileName(Program& p, const std::string& message, bool input) {
  Console& c = p.console;
  Settings& s = p.settings;
  ShowMessage(c, message, kBlue, kWhite, kMessageRow);
  SetForeground(c, kYellow);
  SetBackground(c, kCyan);
  const Place at = input ? kInputName : kOutputName;
  std::string text = EditLine(c, at.column, at.row, kNameFieldEnd - at.column, input ? s.input_path : s.output_path);
  if (input) {
    SetInputName(s, text);
  } else {
    SetOutputName(s, text);
  }
  ClearMessageArea(c);
}

// Keys "4" and "5": edited in place in the menu's colours; a number out of
// range is moved to the nearest bound, and text that is not a number reads
// as 0 and so becomes the bottom.
int16_t EditWidth(Console& c, Place at, int16_t value, int bottom, int top) {
  int number = ReadInteger(EditLine(c, at.column, at.row, 3, std::to_string(value)));
  if (number > top) number = top;
  if (number < bottom) number = bottom;
  return static_cast<int16_t>(number);
}

}  // namespace

uint8_t ShowMenu(Program& p) {
  Console& c = p.console;
  const Settings& s = p.settings;
  SetBackground(c, kBlack);
  ClearScreen(c);
  SetColors(c, kCyan, kWhite);
  DrawFrame(c, 10, 3, 60, 8, kCyan, kWhite);
  WriteAt(c, 14, 3,
          std::string(1, static_cast<char>(kTitleLeft)) + "ZEMTA Generator" +
              std::string(1, static_cast<char>(kTitleRight)));

  WriteAt(c, kLabelColumn, kInputName.row, "1) Input file:");
  WriteAt(c, kLabelColumn, kOutputName.row, "2) Output file:");
  WriteAt(c, kLabelColumn, kPaletteValue.row, "3) Palette:");
  WriteAt(c, kLabelColumn, kViewWidthValue.row, "4) View Width:");
  WriteAt(c, kLabelColumn, kSaveWidthValue.row, "5) Save Width:");
  WriteAt(c, kLabelColumn, kFusionValue.row, "6) Fusion X's:");
  WriteAt(c, kLabelColumn, kCharacterSetValue.row, "7) Character Types:");

  // The names as typed, each byte as its glyph; a long name is written in
  // full and wraps at column 80.
  MoveCursor(c, kInputName.column, kInputName.row);
  WriteGlyphs(c, s.input_path);
  MoveCursor(c, kOutputName.column, kOutputName.row);
  WriteGlyphs(c, s.output_path);
  WriteAt(c, kPaletteValue, PaletteName(s.palette_number));
  WriteAt(c, kViewWidthValue, std::to_string(s.view_width));
  WriteAt(c, kSaveWidthValue, std::to_string(s.save_width));
  WriteAt(c, kFusionValue, s.fusion_marks ? "Yes" : "No");
  WriteAt(c, kCharacterSetValue, CharacterSetName(s.charset_number));

  DrawFrame(c, 25, 15, 30, 2, kCyan, kWhite);
  WriteAt(c, 27, 16, "[C]reate and Save");
  WriteAt(c, 46, CursorRow(c), "[Q]uit");

  ShowMessage(c, "Selection: ", kCyan, kWhite, kMessageRow);
  // Back onto the prompt's trailing blank, where the key is awaited.
  WriteText(c, "\b");

  uint8_t key = WaitKey(c);
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  return key;
}

void PromptCustomMessage(Program& p) {
  Console& c = p.console;
  // The trailing blanks are the room of the field, and one more.
  ShowMessage(c, "Type Message (7 to 20 letters):" + std::string(kMessageFieldLength + 1, ' '), kBlue, kWhite,
              kMessageRow);
  // Kept exactly as typed; the 7 in the prompt is advice, not a rule. The
  // field takes every code page 437 letter (é typed on a UTF-8 terminal is
  // its code, 130) and no control character.
  SetCustomCharacters(p.charset,
                      EditLine(c, kMessageFieldColumn, kMessageRow + 1, kMessageFieldLength, "", FieldKeys::kLetters));
}

void RunMenu(Program& p) {
  Settings& s = p.settings;
  // A terminal lost during the run leaves nobody to answer the menu.
  while (!p.quit && p.console.backend->Interactive()) {
    switch (ShowMenu(p)) {
      case '1': EditFileName(p, "Please Input Path and Filename for Input File.", true); break;
      case '2': EditFileName(p, "Please Input Path and Filename for Output File.", false); break;
      case '3': PickPalette(p); break;
      case '4': s.view_width = EditWidth(p.console, kViewWidthValue, s.view_width, kMinViewWidth, kMaxViewWidth); break;
      case '5': s.save_width = EditWidth(p.console, kSaveWidthValue, s.save_width, kMinSaveWidth, kMaxSaveWidth); break;
      case '6': s.fusion_marks = !s.fusion_marks; break;
      case '7': PickCharacterSet(p); break;
      case 'C': GenerateStereogram(p, s.input_path, s.output_path); break;
      case 'Q': p.quit = true; break;
      default: break;  // the next pass redraws the screen
    }
  }
}
