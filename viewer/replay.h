// The replay of an ANSI picture on the 80x25 console model, as a PC console
// shows it: code page 437 glyphs, the wrap right after the last column,
// ESC[A, ESC[nC, ESC[row;columnH (and f, 1-based, clamped to the screen),
// ESC[2J, ESC[J (blank from the cursor down), ESC[m (0, 1, 5, 30-37,
// 40-47), CR and LF; any other escape
// sequence is read and dropped, and character 26 ends the picture. The
// bytes may come in pieces of any size. Rows that scroll off the top of the
// screen are handed on at once, so a picture of any height is replayed in
// the same small memory; the rows left on the screen follow at the end.
//
// An ANSImation draws a frame, sends the cursor home or clears the screen,
// and draws the next one over it. A frame ends where the cursor goes home
// (ESC[H, ESC[1;1H) or the screen is cleared (ESC[2J) after a glyph was
// drawn since the last frame ended; the end of the file ends the last one.
// A picture without such a place is one frame: a still picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/screen.h"

// Takes each row of the picture in turn: `width` characters (code page 437
// codes) and `width` attribute bytes (bits 0-3 foreground, 4-6 background,
// 7 blink).
// When `frame` is set it takes each frame as it ends: the screen as it
// stands then (before the home or the clear that ends it), the picture's
// `width` and `rows`, the lowest screen row holding a glyph (0 when none).
struct RowSink {
  void (*row)(void* context, const uint8_t* chars, const uint8_t* attrs, int width);
  void* context;
  void (*frame)(void* context, const Screen& screen, int width, int rows) = nullptr;
};

// Where the parser stands between two bytes.
enum class ReplayMode : uint8_t {
  kText,          // glyphs and control characters
  kEscape,        // after ESC
  kIntermediate,  // ESC followed by bytes 32..47: waits for the final byte
  kCsi,           // after ESC [: parameters until the final byte
  kString,        // OSC, DCS, SOS, PM or APC text: dropped until BEL or ESC backslash
  kStringEscape,  // ESC inside such a text
  kEnded,         // character 26 was read: the rest is not part of the picture
};

constexpr int kReplayMaxParameters = 16;
// A larger parameter means no more than this: a cursor move or a colour
// number beyond it has the same effect, and the number cannot overflow.
constexpr int kReplayParameterLimit = 9999;

struct Replay {
  Screen screen;
  int width;         // columns of the picture, 1..80: the cursor wraps after it
  int lowest;        // lowest screen row (1..25) holding a glyph, 0 when none
  int widest;        // the most columns a glyph was drawn in on any row, 0 when none
  uint64_t frames;   // frames ended so far
  bool drawn;        // a glyph was drawn since the last frame ended
  bool frame_ended;  // a frame ended in the last ReplayFeedFrame
  ReplayMode mode;
  bool csi_ignored;  // a private marker or intermediate byte: the sequence does nothing
  int parameter_count;
  int parameters[kReplayMaxParameters];
  // The colours in force, as ESC[m sets them.
  uint8_t foreground;  // 0..7
  uint8_t background;  // 0..7
  bool bold;
  bool blink;
};

// Starts a replay of a picture `width` columns wide (a width outside 1..80
// means 80): light grey on black, a blank screen, the cursor top left.
void ReplayStart(Replay& replay, int width);

// Replays the next `size` bytes of the file.
void ReplayFeed(Replay& replay, const uint8_t* data, size_t size, const RowSink& sink);

// Replays the next bytes up to the end of a frame: stops right after the
// byte that ends one (and sets `frame_ended`), or after all `size` bytes.
// Returns how many it took.
size_t ReplayFeedFrame(Replay& replay, const uint8_t* data, size_t size, const RowSink& sink);

// Ends the last frame (the only one of a still picture, blank or not) when
// a glyph was drawn since the one before, then hands on the rows still on
// the screen, down to the lowest one that holds a glyph. `frames` then
// counts the frames.
void ReplayFinish(Replay& replay, const RowSink& sink);
