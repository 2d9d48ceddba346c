// Text helpers shared by the whole program.
#pragma once

#include <cstdint>
#include <string>

// A copy in which a..z are made capitals; every other byte is unchanged.
std::string UpperCase(const std::string& text);

// The program's one rule for reading a number typed by a user: blanks first,
// an optional sign, then decimal digits or "$" and hex digits. Anything else,
// an empty text, or a value that does not fit 32 bits reads as 0. The result
// keeps the value's low 16 bits.
int16_t ReadInteger(const std::string& text);
