// The small drawing vocabulary every screen is built from: colours, a text
// at the cursor, the double-line box, a message centred in a box
// and the red error box. Each returns with the colours it found.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

// The current colours as a pair: background 0..7; foreground 0..15, plus 128
// when blink is on. Handing the pair to SetColors restores the attribute.
void GetColors(const Console& console, uint8_t& background, uint8_t& foreground);
void SetColors(Console& console, uint8_t background, uint8_t foreground);

// Writes the text at the cursor and makes it visible. The bell (7) and the
// step left (8) act as the console defines them.
void WriteText(Console& console, const std::string& text);

// Writes text that comes from outside the program (a file name, a message a
// user typed) at the cursor, every byte as its code page 437 glyph in the
// current colours, and makes it visible: no byte of it acts as a control.
void WriteGlyphs(Console& console, const std::string& text);

// A filled double-line box over columns x..x+w and rows y..y+h.
void DrawFrame(Console& console, uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t background, uint8_t foreground);

// A one-line message centred in a box whose top border is on `row`; the text
// stands on row + 1 and the cursor is left just after it. A text too long for
// the screen (over 75 characters) is shortened in the middle with "...".
// The text is written as glyphs (WriteGlyphs), since it may quote a name.
void ShowMessage(Console& console, const std::string& text, uint8_t background, uint8_t foreground, uint8_t row);

// The red error box on rows 23..25 over the blanked bottom rows 22..25 (see
// kErrorAreaRow below), the bell, and a key wait. The box stays on the
// screen. The text also goes to the backend's Notice, for where nobody sees
// the screen; where someone does, it is also kept in the console's
// held_notices.
void ReportError(Console& console, const std::string& text);

// The same box one row taller, from row 22, with the file `name` and the
// `reason` on the line beneath the text: the line is cut to fit the box, a
// long name losing its start ("...") so that its file name stays, a long
// reason its middle. The notice (and the held line) is the text with the
// whole name and reason after it in brackets: "TEXT (NAME: REASON)".
void ReportError(Console& console, const std::string& text, const std::string& name, const std::string& reason);

// The longest message that fits the screen in a box.
constexpr int kMessageRoom = 75;

// The double-line frame, by code page 437 code.
constexpr uint8_t kFrameTopLeft = 201;      // ╔
constexpr uint8_t kFrameTopRight = 187;     // ╗
constexpr uint8_t kFrameBottomLeft = 200;   // ╚
constexpr uint8_t kFrameBottomRight = 188;  // ╝
constexpr uint8_t kFrameHorizontal = 205;   // ═
constexpr uint8_t kFrameVertical = 186;     // ║

// The prompt of a key wait that any key answers.
constexpr const char* kPressAnyKey = "Press Any Key to Continue...";

// The program's plain text: bright white on black.
constexpr uint8_t kPlainBackground = 0;
constexpr uint8_t kPlainForeground = 15;

// The error box: the bottom rows from kErrorAreaRow to the last (22..25)
// blanked black on black, then the box, bright white on red, with its top
// border on kErrorBoxRow and its text on the row below; a box with a file
// line beneath the text starts a row higher, on kErrorAreaRow.
constexpr uint8_t kErrorAreaRow = 22;
constexpr uint8_t kErrorAreaColour = 0;
constexpr uint8_t kErrorBoxRow = 23;
constexpr uint8_t kErrorBoxBackground = 4;
constexpr uint8_t kErrorBoxForeground = 15;

// The text cut to `length` characters by replacing its middle with "...",
// so that both its start and its end stay readable.
std::string ShortenMiddle(const std::string& text, size_t length);

// The text cut to `length` characters by replacing its start with "...",
// so that its end (the file name of a path) stays readable.
std::string ShortenStart(const std::string& text, size_t length);
