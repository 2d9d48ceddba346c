// The picture as a standalone web page: one <pre> holding a line per row,
// the code page 437 glyphs as Unicode (HTML-escaped), runs of cells of the
// same colours in spans styled with the 16 VGA colours, blinking cells
// blinking through a CSS animation, all on black. Every row is a block of
// exactly one line height, so backgrounds meet without gaps or overlaps.
#pragma once

#include <cstdint>
#include <string>

#include "support/buffered_writer.h"

// The page up to the first row; `title` (UTF-8) names the page.
void HtmlBegin(BufferedWriter& out, const std::string& title);

void HtmlWriteRow(BufferedWriter& out, const uint8_t* chars, const uint8_t* attrs, int width);

// The end of the page.
void HtmlEnd(BufferedWriter& out);
