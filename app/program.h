// The state of one run of the program, owned by main and passed to every
// part that reads or changes it.
#pragma once

#include <string>

#include "app/picture_record.h"
#include "app/picture_screen.h"
#include "console/console.h"
#include "generation/random.h"
#include "generation/settings.h"
#include "generation/stereogram.h"

struct Program {
  Console console;
  Settings settings;
  Palette palette;
  CharacterSet charset;
  RandomSource* random;
  // --seed: the source `random` points at when the command line names a seed.
  ClockRandom seeded_random{0u};
  // --title, --author, --group: the SAUCE record after each picture.
  PictureRecord record;
  bool quit;
  bool one_thread = false;  // pictures made on the program's thread alone
  // The program file (ProgramPath): a map name not found in the working
  // directory is looked for beside it and in its installation's data
  // folder. Empty: nowhere else.
  std::string program_path;
  // Why the terminal the program was started on cannot show the screen
  // (an unknown type, no cursor addressing); empty when there is none or
  // it can.
  std::string terminal_refusal;
};

// The start-up sequence: screen cleared white on black, set 1 active,
// widths at their defaults, names empty, palette number 0 (the command line
// and its validation then fill in the defaults).
// `console` must already be initialised; `random` must outlive the program.
void ProgramStartUp(Program& program, RandomSource* random);

// Fills set 13 by asking for a message (the menu's prompt) or a standard set.
void BuildCharacterSet(Program& program, int number);

// Reads the program's arguments (argv[1] on) into the settings and active
// sets, then applies the defaults and validation.
void ParseCommandLine(Program& program, int argc, const char* const* argv);

// Everything after the start-up layer: dispatch to the usage screens, batch
// generation or the menu, then the exit sequence. Returns the exit status.
int ProgramEntry(Program& program, int argc, const char* const* argv);
