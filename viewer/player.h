// zemta-view --play: an ANSImation played in the terminal, straight through
// termios (no curses). The player takes the terminal (/dev/tty): raw input,
// the alternate screen, the cursor hidden; it draws each frame from the
// screen model with the text writer's glyphs and colours, so that no byte
// of the file reaches the terminal, as one write inside a synchronized
// update (DEC mode 2026; terminals without it ignore it), only the rows that
// changed. Frames are paced by CLOCK_MONOTONIC deadlines, not by the speed
// of the writes, and loop until a key is pressed; a still picture is drawn
// once and waits for a key. At a modem's speed (`baud`) the file's bytes
// are fed at baud / 10 a second whatever its frames, and an ANSImation
// starts again a second after its end.
//
// Every ending gives the terminal back as it was found (its termios
// settings, the main screen, the cursor shown): a key (status 0), Ctrl-C
// or SIGINT, SIGTERM, SIGHUP and SIGQUIT (the program then ends by that
// signal), a terminal that is gone (status 1, quietly). Ctrl-Z and SIGTSTP
// give the terminal back and stop; on `fg` the play goes on. A resized
// terminal is drawn anew; the frame's top left part shows when it is
// smaller than the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// At most this many bytes are played: the file is kept whole, to loop.
constexpr size_t kPlayMaxBytes = size_t{64} << 20;

constexpr int kPlayMinFps = 1;
constexpr int kPlayMaxFps = 60;
constexpr long kPlayMaxBaud = 10000000;

struct PlayOptions {
  int fps;    // frames a second, kPlayMinFps..kPlayMaxFps
  long baud;  // 0, or the modem's speed in bits a second (1..kPlayMaxBaud)
};

// Plays the picture `data` (the file's bytes, without a SAUCE record),
// `width` columns wide (outside 1..80: 80). Returns the exit status; on an
// error that stops the play before it starts (no terminal), 1 and the
// reason in `error`. An ending signal ends the program by that signal once
// the terminal is given back.
int Play(const uint8_t* data, size_t size, int width, const PlayOptions& options, std::string* error);
