// Code page 437: the character set of the PC text screen. Every byte the
// program puts on its screen model is a code page 437 code; this table turns
// each into the Unicode glyph a terminal can draw, so that control bytes
// never reach the terminal and box lines, shades and blocks look like the
// PC's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The UTF-8 text of the glyph shown for a code (code 0 and 255 show a blank).
const char* Cp437Glyph(uint8_t code);

// A glyph's UTF-8 text as a writer copies it: its `length` bytes (1..3)
// first in `bytes`, zeros after them, so that all four may be copied at
// once.
struct Cp437GlyphText {
  char bytes[4];
  uint8_t length;
};

// The glyph texts of the 256 codes, in code order.
const Cp437GlyphText* Cp437GlyphTable();

// The Unicode code point of the glyph shown for a code.
char32_t Cp437CodePoint(uint8_t code);

// The code whose glyph is this code point, or -1 when code page 437 has none.
// Codes 32..126 map to themselves.
int Cp437FromCodePoint(char32_t code_point);

// A text of code page 437 bytes as UTF-8.
std::string Cp437ToUtf8(const std::string& text);

// Whether a byte is a control character (below 32, or 127): a byte that a
// picture's cell or a text field never holds.
inline bool Cp437IsControl(uint8_t code) { return code < 32 || code == 127; }

// Outside text (a message or a title given by the user) as code page 437
// letters. A UTF-8 text has each character turned into its code; "?" stands
// for a character that code page 437 lacks and for the glyphs it shows at
// its control positions (the smiling face or an arrow would be control
// bytes in a file). Control characters are kept as they are, for the caller
// to refuse or leave out. A text that is not UTF-8 throughout (a byte that
// starts no character, a character cut short, an over-long form, a
// surrogate) is taken as code page 437 already, byte for byte.
std::string Cp437FromUtf8(const std::string& text);

// A copy in which a..z become capitals, and so do the code page 437 letters
// whose capital code page 437 has (é, ü, ç, å, ä, ö, ñ, æ and the Greek
// sigma and phi); every other byte, ß or á among them, is unchanged.
std::string Cp437UpperCase(const std::string& text);

// zemta's -c message as both zemta and zemta-map read it from the option's
// value: its code page 437 letters upper-cased, at most
// kCommandLineMessageLength of them. The value's control characters are
// kept: the callers refuse a message that holds one (FindControl).
constexpr size_t kCommandLineMessageLength = 80;
std::string CommandLineMessage(const std::string& value);

// The index of a text's first control character, or -1 when it has none.
long FindControl(const std::string& text);
