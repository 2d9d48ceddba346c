// The console on a real terminal: ncursesw on /dev/tty, so that the standard
// input and output stay free for the depth map and the picture.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"

// Opens the terminal, or gives nothing when there is none (no /dev/tty) or
// when it cannot show the 80x25 screen: a terminal type without a
// description, or one without cursor addressing (TERM=dumb). In those two
// cases `refusal`, when given, is set to a sentence that says why and names
// the terminal type, its bytes escaped (see EscapeControls). When there is a
// terminal but the system lacks the descriptors or the memory to use it,
// `failure` (when given) is set to the system's error number (EMFILE,
// ENFILE, ENOMEM); otherwise it is left as it is.
std::unique_ptr<ConsoleBackend> OpenTerminal(std::string* refusal = nullptr, int* failure = nullptr);
