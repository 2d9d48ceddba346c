// Terminal bytes to PC keys: the sequence tables, the escape delay and the
// decoding of held bytes.
#include "console/key_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "support/cp437.h"
#include "support/utf8.h"

namespace {

constexpr uint8_t kEsc = 27;

// The keys the PC keyboard has in four forms: plain, with Shift, with Alt
// and with Ctrl. A 0 means that form gives no key.
// clang-format off
enum Key16 {
  kUp, kDown, kRight, kLeft, kHome, kEnd, kInsert, kDelete, kPageUp, kPageDown,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kKeyCount
};
// clang-format on

struct Forms {
  uint8_t plain, shift, alt, ctrl;
};

// The n-th scan code (n from 1) of the run that starts at `first`.
constexpr uint8_t Nth(ScanCode first, int n) { return static_cast<uint8_t>(first + n - 1); }

// Function key n (1..10) in its four forms.
constexpr Forms FunctionKey(int n) {
  return {Nth(kScanF1, n), Nth(kScanShiftF1, n), Nth(kScanAltF1, n), Nth(kScanCtrlF1, n)};
}

constexpr Forms kForms[kKeyCount] = {
    {kScanUp, kScanUp, kScanAltUp, kScanCtrlUp},
    {kScanDown, kScanDown, kScanAltDown, kScanCtrlDown},
    {kScanRight, kScanRight, kScanAltRight, kScanCtrlRight},
    {kScanLeft, kScanLeft, kScanAltLeft, kScanCtrlLeft},
    {kScanHome, kScanHome, kScanAltHome, kScanCtrlHome},
    {kScanEnd, kScanEnd, kScanAltEnd, kScanCtrlEnd},
    {kScanInsert, kScanInsert, kScanAltInsert, kScanCtrlInsert},
    {kScanDelete, kScanDelete, kScanAltDelete, kScanCtrlDelete},
    {kScanPageUp, kScanPageUp, kScanAltPageUp, kScanCtrlPageUp},
    {kScanPageDown, kScanPageDown, kScanAltPageDown, kScanCtrlPageDown},
    FunctionKey(1),
    FunctionKey(2),
    FunctionKey(3),
    FunctionKey(4),
    FunctionKey(5),
    FunctionKey(6),
    FunctionKey(7),
    FunctionKey(8),
    FunctionKey(9),
    FunctionKey(10),
    {kScanF11, kScanShiftF11, kScanAltF11, kScanCtrlF11},
    {kScanF12, kScanShiftF12, kScanAltF12, kScanCtrlF12},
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
    {'A', kUp},  {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},
    {'F', kEnd}, {'P', kF1},   {'Q', kF2},    {'R', kF3},   {'S', kF4},
};

// Keys sent as ESC [ n ~ (and ESC [ n ; m ~ with modifiers).
struct TildeKey {
  int number;
  Key16 key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHome}, {2, kInsert}, {3, kDelete}, {4, kEnd},  {5, kPageUp}, {6, kPageDown}, {7, kHome},
    {8, kEnd},  {11, kF1},    {12, kF2},    {13, kF3},  {14, kF4},    {15, kF5},      {17, kF6},
    {18, kF7},  {19, kF8},    {20, kF9},    {21, kF10}, {23, kF11},   {24, kF12},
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

// The terminal description's names for keys with no modifier or Shift.
struct NamedKey {
  const char* name;
  uint8_t scan;
  uint8_t code;
};
// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"kcuu1", kScanUp, 0}, {"kcud1", kScanDown, 0}, {"kcub1", kScanLeft, 0},
    {"kcuf1", kScanRight, 0}, {"khome", kScanHome, 0}, {"kend", kScanEnd, 0},
    {"kpp", kScanPageUp, 0}, {"knp", kScanPageDown, 0}, {"kich1", kScanInsert, 0},
    {"kdch1", kScanDelete, 0}, {"kcbt", kScanShiftTab, 0},
    // The keypad's corners, and the names some terminals give Home and End.
    {"ka1", kScanHome, 0}, {"ka3", kScanPageUp, 0}, {"kc1", kScanEnd, 0},
    {"kc3", kScanPageDown, 0}, {"kfnd", kScanHome, 0}, {"kslt", kScanEnd, 0},
    // Shifted keys: the PC gives the plain scan code.
    {"kri", kScanUp, 0}, {"kind", kScanDown, 0}, {"kLFT", kScanLeft, 0},
    {"kRIT", kScanRight, 0}, {"kHOM", kScanHome, 0}, {"kEND", kScanEnd, 0},
    {"kIC", kScanInsert, 0}, {"kDC", kScanDelete, 0}, {"kPRV", kScanPageUp, 0},
    {"kNXT", kScanPageDown, 0},
    // Ctrl and Alt forms of the cursor and editing keys.
    {"kUP5", kScanCtrlUp, 0}, {"kDN5", kScanCtrlDown, 0}, {"kRIT5", kScanCtrlRight, 0},
    {"kLFT5", kScanCtrlLeft, 0}, {"kHOM5", kScanCtrlHome, 0}, {"kEND5", kScanCtrlEnd, 0},
    {"kIC5", kScanCtrlInsert, 0}, {"kDC5", kScanCtrlDelete, 0}, {"kPRV5", kScanCtrlPageUp, 0},
    {"kNXT5", kScanCtrlPageDown, 0},
    {"kUP3", kScanAltUp, 0}, {"kDN3", kScanAltDown, 0}, {"kRIT3", kScanAltRight, 0},
    {"kLFT3", kScanAltLeft, 0}, {"kHOM3", kScanAltHome, 0}, {"kEND3", kScanAltEnd, 0},
    {"kIC3", kScanAltInsert, 0}, {"kDC3", kScanAltDelete, 0}, {"kPRV3", kScanAltPageUp, 0},
    {"kNXT3", kScanAltPageDown, 0},
    // Keys with a character.
    {"kent", 0, 13}, {"kbs", 0, 8},
};
// clang-format on

// A well-formed control sequence at the start of `bytes` (which starts with
// Esc): its length; 0 when the bytes are no control sequence; -1 when they
// may still become one. CSI is Esc [, parameter bytes, intermediate bytes
// and a final byte; SS3 is Esc O and one byte.
constexpr size_t kLongestSequence = 64;

int ControlSequenceLength(const std::string& bytes) {
  if (bytes.size() < 2) return -1;
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes[1] == 'O') {
    if (bytes.size() < 3) return -1;
    return at(2) >= 0x20 && at(2) <= 0x7E ? 3 : 0;
  }
  if (bytes[1] != '[') return 0;
  size_t i = 2;
  while (i < bytes.size() && at(i) >= 0x30 && at(i) <= 0x3F) ++i;
  while (i < bytes.size() && at(i) >= 0x20 && at(i) <= 0x2F) ++i;
  if (i == bytes.size()) {
    // A run of parameters that never ends is swallowed as it stands.
    return i >= kLongestSequence ? static_cast<int>(i) : -1;
  }
  return at(i) >= 0x40 && at(i) <= 0x7E ? static_cast<int>(i + 1) : 0;
}

// Longer key strings than this are left out of the table.
constexpr size_t kLongestKey = 32;

Key SequenceKey(const KeySequence& s) { return s.code != 0 ? Key{s.code, 0} : Key{0, s.scan}; }

// How the held bytes stand against the table: the longest sequence they
// start with, and whether they are the start of a longer one.
struct Match {
  const KeySequence* longest = nullptr;
  bool more = false;
};

// The table is sorted by text (KeyDecoderStart), so both questions are
// binary searches.
Match Lookup(const std::vector<KeySequence>& table, const std::string& bytes) {
  const auto before = [](const KeySequence& s, const std::string& text) { return s.text < text; };
  Match m;
  auto next = std::lower_bound(table.begin(), table.end(), bytes, before);
  if (next != table.end() && next->text == bytes) ++next;
  if (next != table.end() && next->text.size() > bytes.size() && next->text.compare(0, bytes.size(), bytes) == 0) {
    m.more = true;
  }
  for (size_t length = std::min(bytes.size(), kLongestKey); length >= 2; --length) {
    const std::string start = bytes.substr(0, length);
    auto at = std::lower_bound(table.begin(), table.end(), start, before);
    if (at != table.end() && at->text == start) {
      m.longest = &*at;
      break;
    }
  }
  return m;
}

}  // namespace

std::vector<KeyCapability> KeyDecoderCapabilities() {
  std::vector<KeyCapability> out;
  for (const NamedKey& k : kNamedKeys) out.push_back({k.name, k.scan, k.code});
  // kf1 .. kf60; the names must outlive the list.
  static const std::vector<std::string> kFunctionNames = [] {
    std::vector<std::string> names;
    for (int n = 1; n <= 60; ++n) names.push_back("kf" + std::to_string(n));
    return names;
  }();
  for (int n = 1; n <= 60; ++n) {
    uint8_t scan = 0;
    FunctionKeyScan(n, scan);
    out.push_back({kFunctionNames[static_cast<size_t>(n - 1)].c_str(), scan, 0});
  }
  return out;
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
  out.push_back({Escape("[Z"), kScanShiftTab});
  // The application keypad: Enter, digits and operators as their characters.
  out.push_back({Escape("OM"), 0, 13});
  const char keypad[] = "pqrstuvwxyjklmnoX";
  const char typed[] = "0123456789*+,-./=";
  for (int i = 0; keypad[i] != 0; ++i) {
    out.push_back({Escape(std::string("O") + keypad[i]), 0, static_cast<uint8_t>(typed[i])});
  }
  return out;
}

bool KeyFromCharacter(uint32_t value, Key& key) {
  if (value == 127) {
    key = Key{8, 0};  // DEL: what most terminals send for Backspace
    return true;
  }
  if (value == 0) {
    key = Key{0, kScanCtrlAt};  // as the PC gives it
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

int KeyDecoderEscapeDelay(const char* setting) {
  if (setting == nullptr || *setting == 0) return kDefaultEscapeDelayMs;
  char* end = nullptr;
  long value = std::strtol(setting, &end, 10);
  if (*end != 0 || value < 0 || value > 10000) return kDefaultEscapeDelayMs;
  return static_cast<int>(value);
}

void KeyDecoderStart(KeyDecoder& d, const std::vector<KeySequence>& sequences, int escape_delay_ms) {
  std::map<std::string, KeySequence> by_text;
  for (const KeySequence& s : sequences) {
    if (s.text.size() >= 2 && s.text.size() <= kLongestKey && s.text[0] == static_cast<char>(kEsc)) {
      by_text[s.text] = s;
    }
  }
  d.sequences.clear();
  for (auto& [text, s] : by_text) d.sequences.push_back(s);
  d.escape_delay_ms = escape_delay_ms;
  d.pending.clear();
  d.last_byte_ms = 0;
}

void KeyDecoderFeed(KeyDecoder& d, const uint8_t* bytes, size_t count, uint64_t now_ms) {
  if (count == 0) return;
  d.pending.append(reinterpret_cast<const char*>(bytes), count);
  d.last_byte_ms = now_ms;
}

bool KeyDecoderNext(KeyDecoder& d, uint64_t now_ms, Key& key) {
  const bool timed_out = now_ms >= d.last_byte_ms + static_cast<uint64_t>(d.escape_delay_ms);
  std::string& p = d.pending;
  while (!p.empty()) {
    const unsigned char first = static_cast<unsigned char>(p[0]);
    if (first == kEsc) {
      if (p.size() == 1) {
        if (!timed_out) return false;  // a sequence may still follow
        p.erase(0, 1);
        key = Key{kEsc, 0};
        return true;
      }
      Match m = Lookup(d.sequences, p);
      if (m.more && !timed_out) return false;
      if (m.longest != nullptr) {
        Key found = SequenceKey(*m.longest);
        p.erase(0, m.longest->text.size());
        if (found.code == 0 && found.scan == 0) continue;  // a key the PC lacks
        key = found;
        return true;
      }
      int length = ControlSequenceLength(p);
      if (length < 0 && !timed_out) return false;
      // A sequence cut short after its parameters began is line noise, not
      // typing: dropped whole. Esc [ alone is Alt held with [.
      if (length < 0 && p.size() > 2) length = static_cast<int>(p.size());
      if (length > 0) {
        p.erase(0, static_cast<size_t>(length));  // no key of the table
        continue;
      }
      // Esc before Esc: the first was a key of its own. Before anything
      // else: Alt held with that key, which arrives alone.
      p.erase(0, 1);
      if (static_cast<unsigned char>(p[0]) == kEsc) {
        key = Key{kEsc, 0};
        return true;
      }
      continue;
    }
    if (first >= 0x80) {
      // A character's bytes may come in pieces: a start cut short is held
      // until the rest comes or the escape delay has passed. A byte that
      // starts no character, or one whose character broke off, is dropped.
      const Utf8Char c = DecodeUtf8(p, 0);
      if (c.kind == Utf8Kind::kCutShort && !timed_out) return false;
      if (c.kind != Utf8Kind::kCharacter) {
        p.erase(0, 1);
        continue;
      }
      p.erase(0, c.length);
      if (KeyFromCharacter(c.code, key)) return true;
      continue;
    }
    p.erase(0, 1);
    if (KeyFromCharacter(first, key)) return true;
  }
  return false;
}

int KeyDecoderWait(const KeyDecoder& d, uint64_t now_ms) {
  if (d.pending.empty()) return -1;
  uint64_t due = d.last_byte_ms + static_cast<uint64_t>(d.escape_delay_ms);
  return now_ms >= due ? 0 : static_cast<int>(due - now_ms);
}

void KeyDecoderClear(KeyDecoder& d) { d.pending.clear(); }
