// The picture as a standalone web page: one <pre> holding a line per row,
// the code page 437 glyphs as Unicode (HTML-escaped), runs of cells of the
// same colours in spans styled with the 16 VGA colours, blinking cells
// blinking through a CSS animation, all on black. Every row is a block of
// exactly one line height, so backgrounds meet without gaps or overlaps.
#pragma once

#include <cstdint>
#include <string>

#include "support/buffered_writer.h"
#include "viewer/frames.h"

// The page up to the first row; `title` (UTF-8) names the page.
void HtmlBegin(BufferedWriter& out, const std::string& title);

void HtmlWriteRow(BufferedWriter& out, const uint8_t* chars, const uint8_t* attrs, int width);

// The end of the page.
void HtmlEnd(BufferedWriter& out);

// The page of an ANSImation plays its frames: after HtmlBegin and the rows
// of the still picture (which the page hides), HtmlBeginFrames, each frame
// in a <pre> of its own (rows 1..frame.rows, the first frame shown), and
// HtmlEndFrames, whose small script shows the next frame `fps` times a
// second, from the first again after the last. Without scripts the page
// shows the first frame.
void HtmlBeginFrames(BufferedWriter& out);
void HtmlWriteFrame(BufferedWriter& out, const Frame& frame, int width, bool first);
// `rows`: the most rows a frame holds, so that the page keeps its height.
void HtmlEndFrames(BufferedWriter& out, int fps, int rows);
