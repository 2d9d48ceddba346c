// Key translation: terminal library codes and typed characters to PC keys,
// and the escape sequences the terminal backend binds.
#include <curses.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/key_decoder.h"

namespace {

struct DecodeCase {
  const char* name;
  bool is_key_code;
  uint32_t value;
  bool gives_key;
  int code;
  int scan;
};

// The keys a PC keyboard delivers, from what ncurses reads.
const DecodeCase kDecodeCases[] = {
    {"printable a", false, 'a', true, 'a', 0},
    {"printable space", false, ' ', true, ' ', 0},
    {"printable tilde", false, '~', true, '~', 0},
    {"Enter (CR)", false, 13, true, 13, 0},
    {"Ctrl-J stays 10", false, 10, true, 10, 0},
    {"keypad Enter", true, KEY_ENTER, true, 13, 0},
    {"Backspace as ^H", false, 8, true, 8, 0},
    {"Backspace as DEL", false, 127, true, 8, 0},
    {"Backspace key code", true, KEY_BACKSPACE, true, 8, 0},
    {"Tab", false, 9, true, 9, 0},
    {"Esc", false, 27, true, 27, 0},
    {"Ctrl-A", false, 1, true, 1, 0},
    {"Ctrl-Z", false, 26, true, 26, 0},
    {"Ctrl-@ as the PC gives it", false, 0, true, 0, 3},
    {"Home", true, KEY_HOME, true, 0, 71},
    {"Up", true, KEY_UP, true, 0, 72},
    {"PgUp", true, KEY_PPAGE, true, 0, 73},
    {"Left", true, KEY_LEFT, true, 0, 75},
    {"Right", true, KEY_RIGHT, true, 0, 77},
    {"End", true, KEY_END, true, 0, 79},
    {"Down", true, KEY_DOWN, true, 0, 80},
    {"PgDn", true, KEY_NPAGE, true, 0, 81},
    {"Insert", true, KEY_IC, true, 0, 82},
    {"Delete", true, KEY_DC, true, 0, 83},
    {"Find is Home", true, KEY_FIND, true, 0, 71},
    {"Select is End", true, KEY_SELECT, true, 0, 79},
    {"keypad corner A1 is Home", true, KEY_A1, true, 0, 71},
    {"keypad corner C3 is PgDn", true, KEY_C3, true, 0, 81},
    {"Shift-Left is Left", true, KEY_SLEFT, true, 0, 75},
    {"Shift-Tab", true, KEY_BTAB, true, 0, 15},
    {"F1", true, static_cast<uint32_t>(KEY_F(1)), true, 0, 59},
    {"F5", true, static_cast<uint32_t>(KEY_F(5)), true, 0, 63},
    {"F10", true, static_cast<uint32_t>(KEY_F(10)), true, 0, 68},
    {"F11", true, static_cast<uint32_t>(KEY_F(11)), true, 0, 133},
    {"F12", true, static_cast<uint32_t>(KEY_F(12)), true, 0, 134},
    {"F13 is Shift-F1", true, static_cast<uint32_t>(KEY_F(13)), true, 0, 84},
    {"F24 is Shift-F12", true, static_cast<uint32_t>(KEY_F(24)), true, 0, 136},
    {"F25 is Ctrl-F1", true, static_cast<uint32_t>(KEY_F(25)), true, 0, 94},
    {"F49 is Alt-F1", true, static_cast<uint32_t>(KEY_F(49)), true, 0, 104},
    {"F60 is Alt-F12", true, static_cast<uint32_t>(KEY_F(60)), true, 0, 140},
    {"F61 is no key", true, static_cast<uint32_t>(KEY_F(61)), false, 0, 0},
    {"Ctrl-Left private code", true, static_cast<uint32_t>(KeyDecoderPrivateCode(115)), true, 0,
     115},
    {"Ctrl-Right private code", true, static_cast<uint32_t>(KeyDecoderPrivateCode(116)), true, 0,
     116},
    {"swallowed sequence", true, static_cast<uint32_t>(KeyDecoderPrivateCode(0)), false, 0, 0},
    {"resize is no key", true, KEY_RESIZE, false, 0, 0},
    {"mouse is no key", true, KEY_MOUSE, false, 0, 0},
    // Typed characters above 127 go to their code page 437 code.
    {"e acute", false, 0x00E9, true, 130, 0},
    {"C cedilla", false, 0x00C7, true, 128, 0},
    {"pound sign", false, 0x00A3, true, 156, 0},
    {"shade", false, 0x2591, true, 176, 0},
    {"double box corner", false, 0x2554, true, 201, 0},
    {"sharp s", false, 0x00DF, true, 225, 0},
    {"square", false, 0x25A0, true, 254, 0},
    {"euro sign: none in code page 437", false, 0x20AC, false, 0, 0},
    {"C1 control", false, 0x0085, false, 0, 0},
    {"CJK letter", false, 0x4E2D, false, 0, 0},
    // Glyphs of the control positions would act as Enter, Esc, Backspace.
    {"eighth note is not Enter", false, 0x266A, false, 0, 0},
    {"left arrow is not Esc", false, 0x2190, false, 0, 0},
    {"inverse bullet is not Backspace", false, 0x25D8, false, 0, 0},
    {"house is not DEL", false, 0x2302, false, 0, 0},
};

TEST(KeyDecoder, TranslatesTheKeyTable) {
  for (const DecodeCase& c : kDecodeCases) {
    Key key{0xEE, 0xEE};
    bool gives = KeyDecode(c.is_key_code, c.value, key);
    EXPECT_EQ(gives, c.gives_key) << c.name;
    if (gives && c.gives_key) {
      EXPECT_EQ(key.code, c.code) << c.name;
      EXPECT_EQ(key.scan, c.scan) << c.name;
    }
  }
}

TEST(KeyDecoder, EveryPrintableByteIsItself) {
  for (uint32_t value = 32; value < 127; ++value) {
    Key key{};
    ASSERT_TRUE(KeyDecode(false, value, key)) << value;
    EXPECT_EQ(key.code, value);
  }
}

// Each private code carries its scan code back unchanged.
TEST(KeyDecoder, PrivateCodesRoundTrip) {
  for (int scan = 1; scan < 256; ++scan) {
    Key key{};
    ASSERT_TRUE(KeyDecode(true, static_cast<uint32_t>(KeyDecoderPrivateCode(scan)), key));
    EXPECT_EQ(key.code, 0);
    EXPECT_EQ(key.scan, scan);
  }
  EXPECT_GT(KeyDecoderPrivateCode(0), KEY_MAX);
}

uint8_t ScanOf(const std::string& sequence) {
  for (const KeySequence& s : KeyDecoderSequences()) {
    if (s.text == sequence) return s.scan;
  }
  return 0xFF;
}

struct SequenceCase {
  const char* sequence;
  int scan;
};

TEST(KeyDecoder, BindsTheUsualSequences) {
  const SequenceCase cases[] = {
      {"\033[1;5D", 115}, {"\033[1;5C", 116},  // xterm Ctrl-Left, Ctrl-Right
      {"\033Od", 115},    {"\033Oc", 116},     // rxvt Ctrl-Left, Ctrl-Right
      {"\033[A", 72},     {"\033OA", 72},      {"\033[B", 80}, {"\033[C", 77}, {"\033[D", 75},
      {"\033[H", 71},     {"\033OH", 71},      {"\033[1~", 71}, {"\033[7~", 71},
      {"\033[F", 79},     {"\033OF", 79},      {"\033[4~", 79}, {"\033[8~", 79},
      {"\033[2~", 82},    {"\033[3~", 83},     {"\033[5~", 73}, {"\033[6~", 81},
      {"\033OP", 59},     {"\033OS", 62},      {"\033[11~", 59}, {"\033[15~", 63},
      {"\033[21~", 68},   {"\033[23~", 133},   {"\033[24~", 134},
      {"\033[[A", 59},    {"\033[[E", 63},     // Linux console F1, F5
      {"\033[1;5H", 119}, {"\033[1;5F", 117},  {"\033[5;5~", 132}, {"\033[6;5~", 118},
      {"\033[1;2P", 84},  {"\033[24;2~", 136}, {"\033[1;5P", 94}, {"\033[1;3P", 104},
      {"\033[1;3D", 155}, {"\033[1;2D", 75},   {"\033[1;6D", 115},  // Ctrl wins over Shift
      {"\033[1;9D", 155},                      // Meta counts as Alt
      {"\033[3;5~", 147}, {"\033[5^", 132},    {"\033[Z", 15},
  };
  for (const SequenceCase& c : cases) {
    EXPECT_EQ(ScanOf(c.sequence), c.scan) << "sequence ESC" << (c.sequence + 1);
  }
  // ESC [ P is not a key anywhere; it must stay unbound.
  EXPECT_EQ(ScanOf("\033[P"), 0xFF);
}

// ncurses keeps the sequences in a trie: a sequence that is a prefix of
// another, or one listed twice with two meanings, would hide a key.
TEST(KeyDecoder, SequencesAreDistinctAndPrefixFree) {
  std::vector<KeySequence> sequences = KeyDecoderSequences();
  std::set<std::string> seen;
  for (const KeySequence& s : sequences) {
    ASSERT_GE(s.text.size(), 2u);
    EXPECT_EQ(s.text[0], '\033');
    EXPECT_TRUE(seen.insert(s.text).second) << "twice: ESC" << s.text.substr(1);
  }
  for (const KeySequence& a : sequences) {
    for (const KeySequence& b : sequences) {
      if (&a == &b) continue;
      EXPECT_NE(b.text.compare(0, a.text.size(), a.text), 0)
          << "ESC" << a.text.substr(1) << " is a prefix of ESC" << b.text.substr(1);
    }
  }
}

TEST(KeyDecoder, CapabilitiesCoverCtrlArrows) {
  int found = 0;
  for (const KeyCapability& k : KeyDecoderCapabilities()) {
    if (std::string(k.name) == "kLFT5") {
      EXPECT_EQ(k.scan, 115);
      ++found;
    }
    if (std::string(k.name) == "kRIT5") {
      EXPECT_EQ(k.scan, 116);
      ++found;
    }
  }
  EXPECT_EQ(found, 2);
}

}  // namespace
