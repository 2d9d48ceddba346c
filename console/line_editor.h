// The one-line text field of the menu.
#pragma once

#include <string>

#include "console/console.h"

// Edits a text at (column, row) with Home, End, Left, Right, Delete,
// Backspace, Esc (clear) and printable keys up to `limit` characters, in the
// colours in force, until Enter. Returns the edited text.
std::string EditLine(Console& console, int column, int row, int limit, const std::string& initial);
