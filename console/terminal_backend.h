// The console on a real terminal: ncursesw on /dev/tty, so that the standard
// input and output stay free for the depth map and the picture.
#pragma once

#include <memory>

#include "console/console.h"

// Opens the terminal, or gives nothing when there is none (no /dev/tty).
std::unique_ptr<ConsoleBackend> OpenTerminal();
