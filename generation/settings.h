// The one settings record, the colour palettes and the character sets.
#pragma once

#include <cstdint>
#include <string>

#include "support/picture_geometry.h"

// Ranges and defaults of the settings.
constexpr int kPaletteCount = 14;
constexpr int kCharacterSetCount = 13;  // 13 is the custom message
constexpr int kCustomCharacterSet = 13;
constexpr int kStandardCharacterSetCount = 12;  // sets 1..12, built from their tables
constexpr int kDefaultSaveWidth = 79;
constexpr int kMinSaveWidth = 25;
constexpr int kMaxSaveWidth = 255;
inline const char* const kDefaultInputName = "YIN_YANG.RAW";
inline const char* const kDefaultOutputName = "DEFAULT.3D";

struct Settings {
  // Names as shown and stored: upper-cased.
  std::string input_name;
  std::string output_name;
  // The same names as the user typed them, under which the files are opened.
  std::string input_path;
  std::string output_path;
  int16_t palette_number;
  int16_t view_width;
  int16_t save_width;
  bool fusion_marks;
  int16_t charset_number;
  // --cross-eyed: pictures for eyes that cross in front of the screen
  // rather than look through it; the command line alone sets it.
  bool cross_eyed = false;
  // --steady: the frames of a frame map all drawn from the same strip, so
  // that only what changes depth changes between them; the command line
  // alone sets it.
  bool steady = false;
};

// Stores a file name as typed and in its shown, upper-cased form.
void SetInputName(Settings& settings, const std::string& typed);
void SetOutputName(Settings& settings, const std::string& typed);

// The active colour list: a draw takes entry random(count).
struct Palette {
  uint8_t colours[8];
  int count;
};

// What a character set holds at most: a custom message, a text of at most
// 255 characters, and the largest standard set (12: the 222 codes 33 to
// 254) both fit, with three entries to spare.
constexpr int kCharacterSetCapacity = 258;

// The active character list: a draw takes entry random(count).
struct CharacterSet {
  uint8_t chars[kCharacterSetCapacity];
  int count;
};

// Fills the palette for numbers 1..14; any other number leaves it unchanged.
void BuildPalette(Palette& palette, int number);

// Fills the set for numbers 1..kStandardCharacterSetCount; any other number
// leaves it unchanged.
// (Set 13, the custom message, is filled by the caller.)
void BuildStandardCharacterSet(CharacterSet& set, int number);

// Makes the set hold the characters of a message (code page 437 codes), in
// order. Control characters (below 32, and 127) are left out, so that none
// ever stands in a picture's cell, where it would move the cursor or end
// the file; the command line refuses them and the menu's field never takes
// them, so a message with one only comes from elsewhere.
void SetCustomCharacters(CharacterSet& set, const std::string& message);

// Names the menu shows, for 1..14 and 1..13; an empty text otherwise.
const char* PaletteName(int number);
const char* CharacterSetName(int number);
