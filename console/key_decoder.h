// Turns what the terminal library reads (a character or a key code) into the
// key a PC keyboard delivers: a character code, or code 0 and a scan code.
//
// Terminal descriptions name only some keys (Ctrl-Left is missing from many,
// and modified keys from most), and an unnamed escape sequence would reach
// the program as Esc followed by its letters. So the terminal backend binds
// the usual escape sequences of xterm-like terminals, the Linux console and
// rxvt to private key codes that carry their PC scan code; this file lists
// those sequences and translates every code. Nothing here touches a
// terminal, so tests drive it with tables of cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

// Private key codes: kKeyDecoderPrivateBase + scan code. They lie far above
// the codes the terminal library gives to keys of the terminal description.
// The code with scan 0 marks a known sequence that has no PC key (it is
// swallowed instead of arriving as Esc and letters).
int KeyDecoderPrivateCode(uint8_t scan);

// One escape sequence and the scan code of the PC key it stands for (0: a
// key the PC keyboard does not have).
struct KeySequence {
  std::string text;
  uint8_t scan;
};

// The escape sequences to bind: cursor, editing and function keys, plain and
// with Shift, Alt and Ctrl in xterm's parameter form, plus the Linux
// console's and rxvt's own forms.
std::vector<KeySequence> KeyDecoderSequences();

// A key of the terminal description that has no fixed terminal library
// code, by its capability name (for example "kLFT5", Ctrl-Left).
struct KeyCapability {
  const char* name;
  uint8_t scan;
};

// The Ctrl and Alt forms of the cursor and editing keys, by capability name.
// The backend binds whatever sequence the description gives them.
std::vector<KeyCapability> KeyDecoderCapabilities();

// Translates one read: `is_key_code` true means `value` is a terminal
// library key code (KEY_UP, KEY_F(1), a private code), false means it is a
// typed character's Unicode code point. Fills `key` and returns true, or
// returns false when the read gives no PC key: an unknown key, a resize, a
// character that code page 437 lacks, or one whose code page 437 position
// is a control key (a typed arrow glyph must not act as Esc).
bool KeyDecode(bool is_key_code, uint32_t value, Key& key);
