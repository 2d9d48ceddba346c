// UTF-8: the one decoder and the one encoder of the program. Each reader of
// outside text decides for itself what becomes of bytes that are no UTF-8
// (escaped, dropped, replaced, or the whole text taken as code page 437).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What the bytes at one place of a text hold.
enum class Utf8Kind {
  kCharacter,  // a well-formed character
  kMalformed,  // a byte that starts none, or whose next byte breaks the one it starts
  kCutShort,   // the start of a well-formed character that the text ends before
};

struct Utf8Char {
  Utf8Kind kind;
  char32_t code;  // kCharacter: the code point; otherwise 0
  size_t length;  // kCharacter: its bytes, 1..4; kCutShort: the bytes left in the text; kMalformed: 1
};

// The character that starts at text[at] (at < text.size()). A character is
// the shortest form of a code point up to U+10FFFF that is no surrogate
// (U+D800..U+DFFF): over-long forms, surrogates and values past U+10FFFF
// are malformed, as are C0, C1 and F5..FF anywhere and a continuation byte
// (80..BF) where a character should start. A form is known to be malformed
// at its first byte that cannot follow the ones before it (after E0 only
// A0..BF may come, after ED 80..9F, after F0 90..BF, after F4 80..8F), so a
// start cut short is always one that the right bytes would complete.
Utf8Char DecodeUtf8(std::string_view text, size_t at);

// The UTF-8 bytes of a code point up to U+10FFFF that is no surrogate.
std::string EncodeUtf8(char32_t code);
