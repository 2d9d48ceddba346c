// Turns the bytes a terminal sends into the keys a PC keyboard delivers: a
// character code, or code 0 and a scan code.
//
// The decoder works on bytes and on a clock that both come from outside, so
// nothing here touches a terminal and tests drive it with exact timings.
// Escape sequences are matched against a table: the usual sequences of
// xterm-like terminals, the Linux console and rxvt (terminal descriptions
// name only some keys, Ctrl-Left is missing from many and modified keys from
// most), and the terminal description's own key strings, which the backend
// adds. Esc is the first byte of every sequence, so a lone Esc is only told
// from a sequence split over a slow link by waiting: bytes that may still
// grow into a sequence are held until the escape delay has passed since the
// last of them came (100 ms, as vim waits by default, or the ESCDELAY the
// user set). Esc followed by a key that starts no sequence is that key with
// Alt held, and arrives as the key alone. A well-formed control sequence
// that is no key of the table is swallowed, so it never arrives as Esc and
// letters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

// One escape sequence and the key it stands for: the character `code` when
// it is not 0, else code 0 and `scan` (scan 0 too: a sequence of a key the
// PC keyboard does not have, swallowed).
struct KeySequence {
  std::string text;
  uint8_t scan;
  uint8_t code = 0;
};

// The escape sequences every terminal is read with: cursor, editing and
// function keys, plain and with Shift, Alt and Ctrl in xterm's parameter
// form, the Linux console's and rxvt's own forms, and the application
// keypad.
std::vector<KeySequence> KeyDecoderSequences();

// A key of the terminal description, by its capability name ("kcuu1" Up,
// "kLFT5" Ctrl-Left, "kf13" Shift-F1).
struct KeyCapability {
  const char* name;
  uint8_t scan;
  uint8_t code = 0;
};

// Every key capability the backend looks up in the terminal description.
std::vector<KeyCapability> KeyDecoderCapabilities();

// The key a typed character gives: its code page 437 code. False for a
// character that code page 437 lacks, or whose code page 437 position is a
// control key (a typed arrow glyph must not act as Esc). DEL is Backspace,
// NUL is Ctrl-@ (code 0, scan 3), as on the PC.
bool KeyFromCharacter(uint32_t code_point, Key& key);

constexpr int kDefaultEscapeDelayMs = 100;

// The escape delay in milliseconds from the text of ESCDELAY (null when it
// is not set): a whole number 0..10000, anything else gives the default.
int KeyDecoderEscapeDelay(const char* setting);

struct KeyDecoder {
  std::vector<KeySequence> sequences;  // sorted by text, each starting with Esc, none twice
  int escape_delay_ms;
  std::string pending;    // bytes read, not yet a key
  uint64_t last_byte_ms;  // when the last of them came
};

// A decoder that reads these sequences (later entries win over earlier ones
// with the same text; entries that do not start with Esc, or are over 32
// bytes long, are left out: the bytes they are made of are keys of their
// own).
void KeyDecoderStart(KeyDecoder& decoder, const std::vector<KeySequence>& sequences, int escape_delay_ms);

// Bytes as they came from the terminal at `now_ms`.
void KeyDecoderFeed(KeyDecoder& decoder, const uint8_t* bytes, size_t count, uint64_t now_ms);

// The next key that the bytes fed so far give at `now_ms`. False when none
// can be told yet (call again after KeyDecoderWait) or none is left. Typed
// characters come as UTF-8 (KeyFromCharacter); a character cut short is
// held like a sequence, for the escape delay, and bytes that are no UTF-8
// are dropped one by one, so what follows them is read as it stands.
bool KeyDecoderNext(KeyDecoder& decoder, uint64_t now_ms, Key& key);

// Milliseconds from `now_ms` after which the bytes held back are taken as
// they stand; -1 when none are held.
int KeyDecoderWait(const KeyDecoder& decoder, uint64_t now_ms);

// Forgets every byte fed but not yet a key.
void KeyDecoderClear(KeyDecoder& decoder);
