// Text helpers shared by the whole program.
#pragma once

#include <cstdint>
#include <string>

// A copy in which a..z are made capitals; every other byte is unchanged.
std::string UpperCase(const std::string& text);

// The value of a hex digit (0-9, a-f, A-F), or -1 for any other byte.
int HexDigit(char c);

// The program's one rule for reading a number typed by a user: blanks first,
// an optional sign, then decimal digits or "$" and hex digits. Anything else,
// an empty text, or a value that does not fit 32 bits reads as 0. The result
// keeps the value's low 16 bits.
int16_t ReadInteger(const std::string& text);

// The same rule, telling a number apart from the texts that only read as 0:
// false for those, which leave `value` alone.
bool ReadsAsInteger(const std::string& text, int16_t& value);

// The text made safe to print on a terminal, for messages on the standard
// error stream that quote a name or other outside text: every control byte
// (below 32, 127) and every byte that is not part of a well-formed UTF-8
// character, or that encodes one of the C1 controls U+0080..U+009F, is
// written as \xHH, so that nothing quoted can move the cursor, set a title or
// reach the terminal as a command. Printable UTF-8 passes unchanged.
std::string EscapeControls(const std::string& text);
