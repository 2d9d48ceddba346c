// The two pages of command-line help shown for "-h".
#pragma once

#include "console/console.h"

// On a terminal: page 1, a key, page 2, a key, each page written from the
// top of a cleared white-on-black screen. With nobody at a terminal (the
// backend is not interactive) the pages would be shown to no one, so their
// lines go to the standard output as plain text instead, without the key
// prompts.
void ShowUsage(Console& console);
