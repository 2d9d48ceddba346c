// The two pages of command-line help shown for "-h".
#pragma once

#include <cstdio>

#include "console/console.h"

// Whether a first argument asks for the help pages: "-h" (exactly; "-H" is a
// file name) or "--help".
bool UsageRequested(const char* argument);

// Whether a first argument asks for the version: "--version" exactly.
bool VersionRequested(const char* argument);

// The lines of both pages as plain text, without the key prompts. False
// when the stream could not take them.
bool PrintUsage(std::FILE* out);

// On a terminal: page 1, a key, page 2, a key, each page written from the
// top of a cleared white-on-black screen. With nobody at a terminal (the
// backend is not interactive) the pages would be shown to no one, so their
// lines go to the standard output as plain text instead, without the key
// prompts.
void ShowUsage(Console& console);
