// Key decoding: terminal bytes to PC keys on a clock given from outside, so
// every timing is exact: the sequence tables, a lone Esc told from a
// sequence split over a slow link by the escape delay, Alt held with a key,
// control sequences that are no key, and UTF-8 characters.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/key_decoder.h"

namespace {

Key Ch(int code) { return Key{static_cast<uint8_t>(code), 0}; }
Key Ext(int scan) { return Key{0, static_cast<uint8_t>(scan)}; }

std::string Show(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& k : keys) {
    out += k.code != 0 ? std::to_string(k.code) : "0+" + std::to_string(k.scan);
    out += ' ';
  }
  return out;
}

// A decoder on the built-in table with the default escape delay.
struct Decoder {
  KeyDecoder d;
  explicit Decoder(int delay = kDefaultEscapeDelayMs, const std::vector<KeySequence>& table = KeyDecoderSequences()) {
    KeyDecoderStart(d, table, delay);
  }
  void Feed(const std::string& bytes, uint64_t at) {
    KeyDecoderFeed(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), at);
  }
  // Every key that can be told at `at`.
  std::vector<Key> Keys(uint64_t at) {
    std::vector<Key> keys;
    Key key;
    while (KeyDecoderNext(d, at, key)) keys.push_back(key);
    return keys;
  }
};

struct BytesCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;  // what the bytes give, all at once, with no wait
};

// Bytes that arrive together: each is told at once.
const std::vector<BytesCase>& BytesCases() {
  static const std::vector<BytesCase> cases = {
      {"printable a", "a", {Ch('a')}},
      {"printable tilde", "~", {Ch('~')}},
      {"Enter (CR)", "\r", {Ch(13)}},
      {"Ctrl-J stays 10", "\n", {Ch(10)}},
      {"Backspace as ^H", "\b", {Ch(8)}},
      {"Backspace as DEL", "\x7f", {Ch(8)}},
      {"Tab", "\t", {Ch(9)}},
      {"Ctrl-A", "\x01", {Ch(1)}},
      {"Ctrl-Z", "\x1a", {Ch(26)}},
      {"Ctrl-@ as the PC gives it", std::string(1, '\0'), {Ext(3)}},
      {"Up", "\033[A", {Ext(72)}},
      {"Up, application mode", "\033OA", {Ext(72)}},
      {"Home", "\033[H", {Ext(71)}},
      {"Home vt220", "\033[1~", {Ext(71)}},
      {"End", "\033[F", {Ext(79)}},
      {"PgUp", "\033[5~", {Ext(73)}},
      {"PgDn", "\033[6~", {Ext(81)}},
      {"Insert", "\033[2~", {Ext(82)}},
      {"Delete", "\033[3~", {Ext(83)}},
      {"F1", "\033OP", {Ext(59)}},
      {"F1, Linux console", "\033[[A", {Ext(59)}},
      {"F12", "\033[24~", {Ext(134)}},
      {"Ctrl-Left", "\033[1;5D", {Ext(115)}},
      {"Ctrl-Left, rxvt", "\033Od", {Ext(115)}},
      {"Alt-Up", "\033[1;3A", {Ext(152)}},
      {"Shift-Tab", "\033[Z", {Ext(15)}},
      {"keypad Enter", "\033OM", {Ch(13)}},
      {"keypad 7", "\033Ow", {Ch('7')}},
      {"two keys in one read", "x\033[3~y", {Ch('x'), Ext(83), Ch('y')}},
      {"two sequences in one read", "\033[A\033[B", {Ext(72), Ext(80)}},
      // Alt held with a key: the key alone.
      {"Alt-x", "\033x", {Ch('x')}},
      {"Alt-Shift-q", "\033Q", {Ch('Q')}},
      {"Alt-1", "\0331", {Ch('1')}},
      {"Alt-Enter", "\033\r", {Ch(13)}},
      {"Alt-e acute", "\033\xc3\xa9", {Ch(130)}},
      {"Alt-x then a key", "\033xy", {Ch('x'), Ch('y')}},
      // Control sequences that are no key are swallowed whole.
      {"device attributes report", "\033[?1;2cz", {Ch('z')}},
      {"paste start", "\033[200~z", {Ch('z')}},
      {"unknown SS3", "\033O~z", {Ch('z')}},
      {"ESC [ P is no key", "\033[Pz", {Ch('z')}},
      // UTF-8 to code page 437.
      {"e acute", "\xc3\xa9", {Ch(130)}},
      {"full block", "\xe2\x96\x88", {Ch(219)}},
      {"pound sign", "\xc2\xa3", {Ch(156)}},
      {"euro sign: none in code page 437", "\xe2\x82\xacz", {Ch('z')}},
      {"left arrow glyph is not Esc", "\xe2\x86\x90z", {Ch('z')}},
      {"eighth note is not Enter", "\xe2\x99\xaaz", {Ch('z')}},
      {"C1 control", "\xc2\x85z", {Ch('z')}},
      {"stray continuation byte", "\xa9z", {Ch('z')}},
      {"lead byte then ASCII", "\xc3z", {Ch('z')}},
      {"over-long slash", "\xc0\xafz", {Ch('z')}},
      {"surrogate", "\xed\xa0\x80z", {Ch('z')}},
  };
  return cases;
}

TEST(KeyDecoder, BytesThatArriveTogether) {
  for (const BytesCase& c : BytesCases()) {
    Decoder decoder;
    decoder.Feed(c.bytes, 1000);
    std::vector<Key> keys = decoder.Keys(1000);
    EXPECT_EQ(Show(keys), Show(c.keys)) << c.name;
    EXPECT_EQ(KeyDecoderWait(decoder.d, 1000), -1) << c.name << ": bytes left over";
  }
}

TEST(KeyDecoder, EveryPrintableByteIsItself) {
  for (int byte = 32; byte < 127; ++byte) {
    Decoder decoder;
    decoder.Feed(std::string(1, static_cast<char>(byte)), 0);
    EXPECT_EQ(Show(decoder.Keys(0)), Show({Ch(byte)})) << byte;
  }
}

// A lone Esc is held for the escape delay after the last byte, then taken.
TEST(KeyDecoder, ALoneEscWaitsForTheEscapeDelay) {
  for (int delay : {100, 25, 0, 500}) {
    SCOPED_TRACE(delay);
    Decoder decoder(delay);
    decoder.Feed("\033", 1000);
    if (delay > 0) {
      EXPECT_TRUE(decoder.Keys(1000).empty());
      EXPECT_EQ(KeyDecoderWait(decoder.d, 1000), delay);
      EXPECT_TRUE(decoder.Keys(1000 + delay - 1).empty());
      EXPECT_EQ(KeyDecoderWait(decoder.d, 1000 + delay - 1), 1);
    }
    EXPECT_EQ(Show(decoder.Keys(1000 + delay)), Show({Ch(27)}));
    EXPECT_EQ(KeyDecoderWait(decoder.d, 1000 + delay), -1);
  }
}

struct Piece {
  uint64_t at;
  std::string bytes;
};

struct TimedCase {
  const char* name;
  std::vector<Piece> pieces;
  uint64_t read_at;  // keys are read after every piece and at this time
  std::vector<Key> keys;
};

// Bytes that come in pieces, as over a slow link. The delay is 100 ms.
TEST(KeyDecoder, BytesInPieces) {
  const TimedCase cases[] = {
      {"arrow split after Esc", {{0, "\033"}, {60, "[A"}}, 200, {Ext(72)}},
      {"arrow split in three", {{0, "\033"}, {90, "["}, {180, "A"}}, 400, {Ext(72)}},
      {"F5 split inside", {{0, "\033[1"}, {50, "5~"}}, 200, {Ext(63)}},
      {"Ctrl-Left split before the final", {{0, "\033[1;5"}, {99, "D"}}, 300, {Ext(115)}},
      // Too late: the Esc was a key of its own, and what follows is typed.
      {"Esc, then [A too late", {{0, "\033"}, {150, "[A"}}, 400, {Ch(27), Ch('['), Ch('A')}},
      {"Esc, then x too late", {{0, "\033"}, {100, "x"}}, 400, {Ch(27), Ch('x')}},
      {"Esc Esc: two Escs", {{0, "\033\033"}}, 400, {Ch(27), Ch(27)}},
      {"Esc Esc then Up", {{0, "\033\033[A"}}, 400, {Ch(27), Ext(72)}},
      {"Alt-x split", {{0, "\033"}, {40, "x"}}, 40, {Ch('x')}},
      // Esc [ and Esc O held until the delay, then Alt with [ and O.
      {"Alt-[", {{0, "\033["}}, 400, {Ch('[')}},
      {"Alt-O", {{0, "\033O"}}, 400, {Ch('O')}},
      {"sequence cut short: dropped", {{0, "\033[1;"}, {300, "z"}}, 400, {Ch('z')}},
      {"e acute split", {{0, "\xc3"}, {50, "\xa9"}}, 50, {Ch(130)}},
      {"e acute cut short", {{0, "\xc3"}, {150, "z"}}, 400, {Ch('z')}},
  };
  for (const TimedCase& c : cases) {
    Decoder decoder;
    std::vector<Key> keys;
    for (const Piece& piece : c.pieces) {
      std::vector<Key> before = decoder.Keys(piece.at);
      keys.insert(keys.end(), before.begin(), before.end());
      decoder.Feed(piece.bytes, piece.at);
      std::vector<Key> now = decoder.Keys(piece.at);
      keys.insert(keys.end(), now.begin(), now.end());
    }
    std::vector<Key> last = decoder.Keys(c.read_at);
    keys.insert(keys.end(), last.begin(), last.end());
    EXPECT_EQ(Show(keys), Show(c.keys)) << c.name;
  }
}

TEST(KeyDecoder, EscapeDelayFromTheSetting) {
  struct Case {
    const char* setting;
    int delay;
  };
  const Case cases[] = {{nullptr, 100},   {"", 100},      {"25", 25},  {"0", 0},     {"1000", 1000},
                        {"10000", 10000}, {"10001", 100}, {"-5", 100}, {"abc", 100}, {"25ms", 100}};
  for (const Case& c : cases) {
    EXPECT_EQ(KeyDecoderEscapeDelay(c.setting), c.delay) << (c.setting ? c.setting : "unset");
  }
}

// The terminal description's strings join the table and win over the
// built-in meaning; strings that do not start with Esc stay bytes.
TEST(KeyDecoder, TheTerminalsOwnStringsJoinTheTable) {
  std::vector<KeySequence> table = KeyDecoderSequences();
  table.push_back({"\033[11~", 60});   // a terminal whose ESC [ 11 ~ is F2
  table.push_back({"\033[99z", 82});   // Insert, in no built-in form
  table.push_back({"\x7f", 0, 13});    // not an escape sequence: left out
  table.push_back({"\033[1~X", 134});  // longer than a built-in sequence
  Decoder decoder(100, table);
  decoder.Feed("\033[11~\033[99z\x7f", 0);
  EXPECT_EQ(Show(decoder.Keys(0)), Show({Ext(60), Ext(82), Ch(8)}));
  // ESC [ 1 ~ may still grow into the longer one: held, then Home.
  decoder.Feed("\033[1~", 0);
  EXPECT_TRUE(decoder.Keys(50).empty());
  EXPECT_EQ(Show(decoder.Keys(100)), Show({Ext(71)}));
  decoder.Feed("\033[1~X", 200);
  EXPECT_EQ(Show(decoder.Keys(200)), Show({Ext(134)}));
}

TEST(KeyDecoder, ClearForgetsHeldBytes) {
  Decoder decoder;
  decoder.Feed("\033[1;", 0);
  KeyDecoderClear(decoder.d);
  EXPECT_EQ(KeyDecoderWait(decoder.d, 0), -1);
  decoder.Feed("A", 10);
  EXPECT_EQ(Show(decoder.Keys(10)), Show({Ch('A')}));
}

TEST(KeyDecoder, TypedCharacters) {
  struct Case {
    uint32_t code_point;
    bool gives;
    Key key;
  };
  const Case cases[] = {
      {'a', true, Ch('a')},    {127, true, Ch(8)},      {0, true, Ext(3)},       {0x00C7, true, Ch(128)},
      {0x00DF, true, Ch(225)}, {0x25A0, true, Ch(254)}, {0x2554, true, Ch(201)}, {0x20AC, false, {}},
      {0x0085, false, {}},     {0x4E2D, false, {}},     {0x266A, false, {}},     {0x2190, false, {}},
      {0x25D8, false, {}},     {0x2302, false, {}},
  };
  for (const Case& c : cases) {
    Key key{0xEE, 0xEE};
    EXPECT_EQ(KeyFromCharacter(c.code_point, key), c.gives) << c.code_point;
    if (c.gives) {
      EXPECT_EQ(Show({key}), Show({c.key})) << c.code_point;
    }
  }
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
      {"\033[1;5D", 115},  {"\033[1;5C", 116},  // xterm Ctrl-Left, Ctrl-Right
      {"\033Od", 115},     {"\033Oc", 116},     // rxvt Ctrl-Left, Ctrl-Right
      {"\033[A", 72},      {"\033OA", 72},     {"\033[B", 80},     {"\033[C", 77},     {"\033[D", 75},
      {"\033[H", 71},      {"\033OH", 71},     {"\033[1~", 71},    {"\033[7~", 71},    {"\033[F", 79},
      {"\033OF", 79},      {"\033[4~", 79},    {"\033[8~", 79},    {"\033[2~", 82},    {"\033[3~", 83},
      {"\033[5~", 73},     {"\033[6~", 81},    {"\033OP", 59},     {"\033OS", 62},     {"\033[11~", 59},
      {"\033[15~", 63},    {"\033[21~", 68},   {"\033[23~", 133},  {"\033[24~", 134},  {"\033[[A", 59},
      {"\033[[E", 63},  // Linux console F1, F5
      {"\033[1;5H", 119},  {"\033[1;5F", 117}, {"\033[5;5~", 132}, {"\033[6;5~", 118}, {"\033[1;2P", 84},
      {"\033[24;2~", 136}, {"\033[1;5P", 94},  {"\033[1;3P", 104}, {"\033[1;3D", 155}, {"\033[1;2D", 75},
      {"\033[1;6D", 115},  // Ctrl wins over Shift
      {"\033[1;9D", 155},  // Meta counts as Alt
      {"\033[3;5~", 147},  {"\033[5^", 132},   {"\033[Z", 15},
  };
  for (const SequenceCase& c : cases) {
    EXPECT_EQ(ScanOf(c.sequence), c.scan) << "sequence ESC" << (c.sequence + 1);
  }
  // ESC [ P is not a key anywhere; it must stay unbound.
  EXPECT_EQ(ScanOf("\033[P"), 0xFF);
}

// A built-in sequence that is a prefix of another would hold that key back
// for the escape delay; one listed twice with two meanings would hide a key.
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

TEST(KeyDecoder, CapabilitiesNameTheKeys) {
  struct Case {
    const char* name;
    Key key;
  };
  const Case cases[] = {
      {"kcuu1", Ext(72)}, {"kLFT5", Ext(115)}, {"kRIT5", Ext(116)}, {"kcbt", Ext(15)},
      {"kent", Ch(13)},   {"kbs", Ch(8)},      {"kf1", Ext(59)},    {"kf12", Ext(134)},
      {"kf13", Ext(84)},  {"kf25", Ext(94)},   {"kf49", Ext(104)},  {"kf60", Ext(140)},
  };
  std::vector<KeyCapability> capabilities = KeyDecoderCapabilities();
  for (const Case& c : cases) {
    int found = 0;
    for (const KeyCapability& k : capabilities) {
      if (std::string(k.name) != c.name) continue;
      ++found;
      Key key = k.code != 0 ? Ch(k.code) : Ext(k.scan);
      EXPECT_EQ(Show({key}), Show({c.key})) << c.name;
    }
    EXPECT_EQ(found, 1) << c.name;
  }
}

}  // namespace
