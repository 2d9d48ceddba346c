// Palette and character-set tables.
#include "generation/settings.h"

#include <algorithm>

#include "support/cp437.h"
#include "support/text.h"

void SetInputName(Settings& s, const std::string& typed) {
  s.input_path = typed;
  // Only the shown name is upper-cased; opening a file by it would miss a lower-case file where
  // the file system tells case apart.
  s.input_name = UpperCase(typed);
}

void SetOutputName(Settings& s, const std::string& typed) {
  s.output_path = typed;
  s.output_name = UpperCase(typed);
}

namespace {

// Slots past `count` are zero, which is itself a colour, so `count` must match the listed colours
// exactly.
struct PaletteEntry {
  const char* name;
  int count;
  uint8_t colours[8];
};

// Palette n stands at index n - 1, so reordering the rows renumbers them. A repeated colour is
// drawn more often: Jungle lists 10 twice among five entries, two draws in five.
const PaletteEntry kPalettes[kPaletteCount] = {
    {"Default", 8, {7, 8, 15, 1, 9, 3, 11, 5}},
    {"Jungle", 5, {2, 10, 14, 3, 10}},
    {"Fire", 4, {4, 12, 6, 14}},
    {"Water", 6, {1, 9, 3, 11, 7, 9}},
    {"Boys & Girls", 5, {3, 1, 9, 5, 13}},
    {"Smoke", 3, {15, 7, 8}},
    {"Lava Flow", 5, {15, 7, 8, 4, 4}},
    {"Alpine Meadow", 5, {15, 7, 8, 10, 2}},
    {"Civil War", 5, {15, 7, 8, 9, 1}},
    {"Ice", 6, {15, 7, 8, 11, 3, 8}},
    {"Purple Haze", 6, {15, 7, 8, 13, 5, 8}},
    {"Day Glow", 6, {15, 7, 8, 0, 12, 12}},
    {"Christmas", 7, {15, 7, 8, 4, 10, 2, 4}},
    {"Easter", 6, {15, 14, 13, 9, 11, 10}},
};

// The order must match the case numbers in BuildStandardCharacterSet, name n at index n - 1; the
// last, 13, has no case there.
const char* const kCharacterSetNames[kCharacterSetCount] = {
    "Ansi",       "ALPHA",         "alpha",         "AlPhA",         "Numeric",    "AlPhA-Ansi", "ALPHA-Ansi",
    "alpha-Ansi", "AlPhA-Numeric", "ALPHA-Numeric", "alpha-Numeric", "Everything", "Custom",
};

// The nine block and shade characters of set 1, in drawing order.
const uint8_t kBlocks[9] = {219, 177, 176, 178, 254, 220, 221, 222, 223};

// Makes no bounds test: callers must keep `count` below kCharacterSetCapacity.
void Append(CharacterSet& set, uint8_t code) { set.chars[set.count++] = code; }

// Both ends are included. The int counter can pass 255, where a uint8_t would wrap round to 0.
void AppendRange(CharacterSet& set, int first, int last) {
  for (int code = first; code <= last; ++code) Append(set, static_cast<uint8_t>(code));
}

void AppendBlocks(CharacterSet& set) {
  for (uint8_t code : kBlocks) Append(set, code);
}

}  // namespace

void BuildPalette(Palette& palette, int number) {
  if (number < 1 || number > kPaletteCount) return;
  const PaletteEntry& entry = kPalettes[number - 1];
  // Only `count` slots are overwritten. Smoke after Default leaves 1, 9, 3, 11, 5 in the last
  // five, out of reach of draws below 3.
  std::copy(entry.colours, entry.colours + entry.count, palette.colours);
  palette.count = entry.count;
}

void BuildStandardCharacterSet(CharacterSet& set, int number) {
  if (number < 1 || number > kStandardCharacterSetCount) return;
  // Cleared only after the range test, so a refused number keeps the old set.
  set.count = 0;
  // clang-format off
  switch (number) {
    case 1: AppendBlocks(set); break;
    case 2: AppendRange(set, 'A', 'Z'); break;
    case 3: AppendRange(set, 'a', 'z'); break;
    case 4: AppendRange(set, 'A', 'Z'); AppendRange(set, 'a', 'z'); break;
    case 5: AppendRange(set, '0', '9'); break;
    // 9 + 26 + 26 = 61 entries.
    case 6: AppendBlocks(set); AppendRange(set, 'A', 'Z'); AppendRange(set, 'a', 'z'); break;
    case 7: AppendBlocks(set); AppendRange(set, 'A', 'Z'); break;
    case 8: AppendBlocks(set); AppendRange(set, 'a', 'z'); break;
    case 9: AppendRange(set, 'A', 'Z'); AppendRange(set, 'a', 'z'); AppendRange(set, '0', '9'); break;
    case 10: AppendRange(set, 'A', 'Z'); AppendRange(set, '0', '9'); break;
    case 11: AppendRange(set, 'a', 'z'); AppendRange(set, '0', '9'); break;
    case 12: AppendRange(set, 33, 254); break;
  }
  // clang-format on
}

void SetCustomCharacters(CharacterSet& set, const std::string& message) {
  set.count = 0;
  for (char c : message) {
    // Counts kept characters only; skipped controls use up no room, and the rest of an overlong
    // message is dropped.
    if (set.count == kCharacterSetCapacity) break;
    // The cast keeps codes from 128 up positive where char is signed.
    if (!Cp437IsControl(static_cast<uint8_t>(c))) Append(set, static_cast<uint8_t>(c));
  }
}

const char* PaletteName(int number) {
  if (number < 1 || number > kPaletteCount) return "";
  return kPalettes[number - 1].name;
}

const char* CharacterSetName(int number) {
  if (number < 1 || number > kCharacterSetCount) return "";
  return kCharacterSetNames[number - 1];
}
