// The console side of one picture: the screen cleared, the focusing marks
// and rows drawn as the generator hands them on, an error box for each
// failure, and, once the picture is saved, "Press Any Key to Continue..."
// and the success box.
#pragma once

#include <string>

#include "generation/stereogram.h"

struct Program;

// Makes one picture from the depth map at `input_path` into `output_path`
// ("-" or an empty name means the standard input or output; the map is
// looked for as FindMapFile in support/directory.h tells) with the program's
// settings, palette and character set, showing it on the console. A Ctrl-C
// or a terminating signal during the picture stops it: its threads are
// joined and its partial file removed before the stop goes on to end the
// program. The result says whether the picture was written in full.
GenerateResult GenerateStereogram(Program& program, const std::string& input_path, const std::string& output_path);
