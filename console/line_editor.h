// The one-line text field of the menu.
#pragma once

#include <string>

#include "console/console.h"

// The character keys a field takes; every other one does nothing there.
enum class FieldKeys {
  kAscii,    // printable ASCII, 32..126: file names and numbers
  kLetters,  // every code page 437 letter: printable ASCII and 128..255 (a
             // letter typed as UTF-8 arrives as its code); never a control
};

// Edits a text at (column, row) with Home, End, Left, Right, Delete,
// Backspace, Esc (clear) and the character keys `keys` names, up to `limit`
// characters, in the colours in force, until Enter. Returns the edited text.
std::string EditLine(Console& console, int column, int row, int limit, const std::string& initial,
                     FieldKeys keys = FieldKeys::kAscii);
