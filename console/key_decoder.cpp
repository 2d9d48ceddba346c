// Terminal key codes and escape sequences to PC keys.
#include "console/key_decoder.h"

#include <curses.h>

#include <iterator>

#include "console/cp437.h"

namespace {

// Far above KEY_MAX and above the few hundred codes ncurses hands out to the
// extended keys of a terminal description.
constexpr int kPrivateBase = KEY_MAX + 0x400;

// The keys the PC keyboard has in four forms: plain, with Shift, with Alt
// and with Ctrl. A 0 means that form gives no key.
enum Key16 {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kInsert, kDelete, kPageUp, kPageDown,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kKeyCount
};

struct Forms {
  uint8_t plain, shift, alt, ctrl;
};

constexpr Forms kForms[kKeyCount] = {
    {72, 72, 152, 141},   // Up
    {80, 80, 160, 145},   // Down
    {77, 77, 157, 116},   // Right
    {75, 75, 155, 115},   // Left
    {71, 71, 151, 119},   // Home
    {79, 79, 159, 117},   // End
    {82, 82, 162, 146},   // Insert
    {83, 83, 163, 147},   // Delete
    {73, 73, 153, 132},   // PgUp
    {81, 81, 161, 118},   // PgDn
    {59, 84, 104, 94},    // F1
    {60, 85, 105, 95},    // F2
    {61, 86, 106, 96},    // F3
    {62, 87, 107, 97},    // F4
    {63, 88, 108, 98},    // F5
    {64, 89, 109, 99},    // F6
    {65, 90, 110, 100},   // F7
    {66, 91, 111, 101},   // F8
    {67, 92, 112, 102},   // F9
    {68, 93, 113, 103},   // F10
    {133, 135, 139, 137}, // F11
    {134, 136, 140, 138}, // F12
};

// xterm's modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8). The PC
// has one code per key and modifier: Ctrl wins over Alt, Alt over Shift, and
// Meta counts as Alt.
uint8_t ModifiedScan(Key16 key, int parameter) {
  int bits = parameter - 1;
  const Forms& f = kForms[key];
  if (bits & 4) return f.ctrl;
  if (bits & (2 | 8)) return f.alt;
  if (bits & 1) return f.shift;
  return f.plain;
}

// Keys sent as ESC [ 1 ; m letter (and ESC [ letter, ESC O letter plain).
struct LetterKey {
  char letter;
  Key16 key;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', kUp}, {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},
    {'F', kEnd}, {'P', kF1},  {'Q', kF2},    {'R', kF3},   {'S', kF4},
};

// Keys sent as ESC [ n ~ (and ESC [ n ; m ~ with modifiers).
struct TildeKey {
  int number;
  Key16 key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHome},  {2, kInsert}, {3, kDelete}, {4, kEnd},  {5, kPageUp}, {6, kPageDown},
    {7, kHome},  {8, kEnd},    {11, kF1},    {12, kF2},  {13, kF3},    {14, kF4},
    {15, kF5},   {17, kF6},    {18, kF7},    {19, kF8},  {20, kF9},    {21, kF10},
    {23, kF11},  {24, kF12},
};

// ncurses' fixed key codes.
struct FixedKey {
  int code;
  uint8_t scan;
};
constexpr FixedKey kFixedKeys[] = {
    {KEY_UP, 72},        {KEY_DOWN, 80},      {KEY_LEFT, 75},       {KEY_RIGHT, 77},
    {KEY_HOME, 71},      {KEY_END, 79},       {KEY_PPAGE, 73},      {KEY_NPAGE, 81},
    {KEY_IC, 82},        {KEY_DC, 83},        {KEY_BTAB, 15},
    // The keypad's corners, and the names some terminals give Home and End.
    {KEY_A1, 71},        {KEY_A3, 73},        {KEY_C1, 79},         {KEY_C3, 81},
    {KEY_FIND, 71},      {KEY_SELECT, 79},
    // Shifted keys: the PC gives the plain scan code.
    {KEY_SR, 72},        {KEY_SF, 80},        {KEY_SLEFT, 75},      {KEY_SRIGHT, 77},
    {KEY_SHOME, 71},     {KEY_SEND, 79},      {KEY_SIC, 82},        {KEY_SDC, 83},
    {KEY_SPREVIOUS, 73}, {KEY_SNEXT, 81},
};

constexpr KeyCapability kCapabilityKeys[] = {
    {"kUP5", 141}, {"kDN5", 145}, {"kRIT5", 116}, {"kLFT5", 115}, {"kHOM5", 119},
    {"kEND5", 117}, {"kIC5", 146}, {"kDC5", 147}, {"kPRV5", 132}, {"kNXT5", 118},
    {"kUP3", 152}, {"kDN3", 160}, {"kRIT3", 157}, {"kLFT3", 155}, {"kHOM3", 151},
    {"kEND3", 159}, {"kIC3", 162}, {"kDC3", 163}, {"kPRV3", 153}, {"kNXT3", 161},
};

// Function keys F13 and up, as xterm numbers them: F13..F24 are Shift-F1..F12,
// F25..F36 Ctrl-F1..F12, F37..F48 Ctrl-Shift, F49..F60 Alt-F1..F12.
bool FunctionKeyScan(int number, uint8_t& scan) {
  if (number < 1 || number > 60) return false;
  int index = (number - 1) % 12;
  int group = (number - 1) / 12;
  const Forms& f = kForms[kF1 + index];
  const uint8_t by_group[5] = {f.plain, f.shift, f.ctrl, f.ctrl, f.alt};
  scan = by_group[group];
  return true;
}

std::string Escape(const std::string& rest) { return "\033" + rest; }

}  // namespace

int KeyDecoderPrivateCode(uint8_t scan) { return kPrivateBase + scan; }

std::vector<KeyCapability> KeyDecoderCapabilities() {
  return std::vector<KeyCapability>(std::begin(kCapabilityKeys), std::end(kCapabilityKeys));
}

std::vector<KeySequence> KeyDecoderSequences() {
  std::vector<KeySequence> out;
  for (const LetterKey& k : kLetterKeys) {
    std::string letter(1, k.letter);
    // ESC [ P would be read as F1 by nobody: the plain CSI form exists only
    // for the cursor keys, Home and End.
    if (k.key < kF1) out.push_back({Escape("[" + letter), kForms[k.key].plain});
    out.push_back({Escape("O" + letter), kForms[k.key].plain});
    for (int m = 2; m <= 16; ++m) {
      out.push_back({Escape("[1;" + std::to_string(m) + letter), ModifiedScan(k.key, m)});
    }
  }
  for (const TildeKey& k : kTildeKeys) {
    std::string n = std::to_string(k.number);
    out.push_back({Escape("[" + n + "~"), kForms[k.key].plain});
    for (int m = 2; m <= 16; ++m) {
      out.push_back({Escape("[" + n + ";" + std::to_string(m) + "~"), ModifiedScan(k.key, m)});
    }
    // rxvt marks Shift with '$' and Ctrl with '^' in place of '~'.
    out.push_back({Escape("[" + n + "$"), kForms[k.key].shift});
    out.push_back({Escape("[" + n + "^"), kForms[k.key].ctrl});
  }
  // The Linux console's F1..F5.
  const char linux_letters[] = "ABCDE";
  for (int i = 0; i < 5; ++i) {
    out.push_back({Escape(std::string("[[") + linux_letters[i]), kForms[kF1 + i].plain});
  }
  // rxvt's Ctrl and Shift cursor keys.
  const Key16 rxvt_keys[] = {kUp, kDown, kRight, kLeft};
  const char rxvt_letters[] = "abcd";
  for (int i = 0; i < 4; ++i) {
    out.push_back({Escape(std::string("O") + rxvt_letters[i]), kForms[rxvt_keys[i]].ctrl});
    out.push_back({Escape(std::string("[") + rxvt_letters[i]), kForms[rxvt_keys[i]].shift});
  }
  out.push_back({Escape("[Z"), 15});  // Shift-Tab
  return out;
}

bool KeyDecode(bool is_key_code, uint32_t value, Key& key) {
  if (is_key_code) {
    int code = static_cast<int>(value);
    if (code >= kPrivateBase && code < kPrivateBase + 256) {
      uint8_t scan = static_cast<uint8_t>(code - kPrivateBase);
      if (scan == 0) return false;
      key = Key{0, scan};
      return true;
    }
    if (code == KEY_BACKSPACE) {
      key = Key{8, 0};
      return true;
    }
    if (code == KEY_ENTER) {
      key = Key{13, 0};
      return true;
    }
    if (code >= KEY_F(1) && code <= KEY_F(60)) {
      uint8_t scan = 0;
      if (!FunctionKeyScan(code - KEY_F0, scan) || scan == 0) return false;
      key = Key{0, scan};
      return true;
    }
    for (const FixedKey& k : kFixedKeys) {
      if (k.code == code) {
        key = Key{0, k.scan};
        return true;
      }
    }
    return false;
  }
  if (value == 127) {
    key = Key{8, 0};  // DEL: what most terminals send for Backspace
    return true;
  }
  if (value == 0) {
    key = Key{0, 3};  // Ctrl-@, as the PC gives it
    return true;
  }
  if (value < 128) {
    key = Key{static_cast<uint8_t>(value), 0};
    return true;
  }
  int code = Cp437FromCodePoint(static_cast<char32_t>(value));
  if (code < 128 || code > 254) return false;
  key = Key{static_cast<uint8_t>(code), 0};
  return true;
}
