// Web pages of pictures.
#include "viewer/html_writer.h"

#include <cstdio>
#include <cstring>

#include "support/cp437.h"
#include "support/pc_colours.h"
#include "viewer/vga_palette.h"

namespace {

// A colour of the palette as the page writes it: #rrggbb.
std::string CssColour(int index) {
  // Exactly "#", six digits and the closing zero, so a palette value must stay within 24 bits. The
  // zero padding matters: 0x0000AA has to become #0000aa, not #aa.
  char text[8];
  std::snprintf(text, sizeof(text), "#%06x", static_cast<unsigned>(kVgaPalette[index]));
  return text;
}

// Goes through the text once, byte by byte, so the "&" of an entity just written is not escaped
// again, and the bytes of longer UTF-8 characters pass unchanged.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A cell's glyph as page text.
const char* HtmlGlyph(uint8_t code) {
  // Glyphs are written only between tags, never inside an attribute's quotes, so a quote needs no
  // entity here.
  switch (code) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    default: return Cp437Glyph(code);
  }
}

// The class names must match the rules HtmlBegin writes: attribute 0xCE gives "f14 b4 k", yellow
// on red, blinking. snprintf returns the length the full text needs, so `text` must stay large
// enough for the longest tag.
void OpenSpan(BufferedWriter& out, uint8_t attribute) {
  char text[40];
  int n = std::snprintf(text, sizeof(text), "<span class=\"f%d b%d%s\">", AttributeForeground(attribute),
                        AttributeBackground(attribute), AttributeBlinks(attribute) ? " k" : "");
  BufferedWrite(out, text, static_cast<size_t>(n));
}

}  // namespace

// Leaves the <pre> open for the rows; HtmlEnd or HtmlBeginFrames closes it.
void HtmlBegin(BufferedWriter& out, const std::string& title) {
  std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escaped(title) +
                     "</title>\n<style>\n"
                     "html, body { background: #000000; margin: 0; padding: 0; }\n"
                     "pre.picture { margin: 0; padding: 0; background: #000000;\n"
                     "  font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace;\n"
                     "  font-size: 13.3px; line-height: 16px; white-space: pre; }\n"
                     "pre.picture > span { display: block; height: 16px; overflow: hidden; }\n"
                     "pre.picture span span { display: inline-block; height: 16px; vertical-align: top; }\n"
                     "@keyframes blink { 0%, 49.9% { color: inherit; } 50%, 100% { color: transparent; } }\n"
                     ".k { animation: blink 1.07s step-end infinite; }\n";
  for (int i = 0; i < 16; ++i) {
    page += ".f" + std::to_string(i) + " { color: " + CssColour(i) + "; }\n";
  }
  // Only 8 backgrounds, as the attribute's top bit means blinking and not a brighter background.
  for (int i = 0; i < 8; ++i) {
    page += ".b" + std::to_string(i) + " { background: " + CssColour(i) + "; }\n";
  }
  page += "</style>\n</head>\n<body>\n<pre class=\"picture\">";
  BufferedWrite(out, page);
}

void HtmlWriteRow(BufferedWriter& out, const uint8_t* chars, const uint8_t* attrs, int width) {
  BufferedWrite(out, "<span>", 6);
  int x = 0;
  while (x < width) {
    // A span covers the longest run of equal attributes: 07 07 1F gives a span of two cells and
    // one of a single cell. The first cell of a run always matches itself, so the outer loop moves
    // on each time.
    uint8_t attribute = attrs[x];
    OpenSpan(out, attribute);
    for (; x < width && attrs[x] == attribute; ++x) {
      const char* glyph = HtmlGlyph(chars[x]);
      BufferedWrite(out, glyph, std::strlen(glyph));
    }
    BufferedWrite(out, "</span>", 7);
  }
  // The line end stays inside the row, where it ends the row's one line.
  BufferedWrite(out, "\n</span>", 8);
}

// The length is counted by hand, as in HtmlWriteRow, and must change with the text.
void HtmlEnd(BufferedWriter& out) { BufferedWrite(out, "</pre>\n</body>\n</html>\n", 23); }

// Closes the still picture's <pre> and hides it by a rule that covers the frames too, until one
// has the class "shown". The still picture lacks the class "frame", so the script never picks it.
void HtmlBeginFrames(BufferedWriter& out) {
  BufferedWrite(out,
                "</pre>\n"
                "<style>\n"
                "pre.picture { display: none; }\n"
                "pre.picture.shown { display: block; }\n"
                "</style>\n");
}

// `first` belongs to the first frame written and no other: the script starts by taking "shown"
// from frame 0, and a second frame marked so would be displayed beside it.
void HtmlWriteFrame(BufferedWriter& out, const Frame& frame, int width, bool first) {
  BufferedWrite(out, first ? "<pre class=\"picture frame shown\">" : "<pre class=\"picture frame\">");
  // Rows below the frame's last glyph are left out; the min-height from HtmlEndFrames makes up for
  // them.
  for (int row = 0; row < frame.rows; ++row) HtmlWriteRow(out, frame.chars[row], frame.attrs[row], width);
  BufferedWrite(out, "</pre>\n");
}

// 16 pixels is the row height set in HtmlBegin, so 25 rows reserve 400px and the page does not
// jump between frames of different heights. The browser works out the interval: 25 frames a second
// give 40 ms. The body is closed here, so HtmlEnd must not follow.
void HtmlEndFrames(BufferedWriter& out, int fps, int rows) {
  std::string end = "<style>\npre.frame { min-height: " + std::to_string(rows * 16) +
                    "px; }\n</style>\n"
                    "<script>\n"
                    "// Shows the next frame, " +
                    std::to_string(fps) +
                    " times a second, and the first again after the last.\n"
                    "(function () {\n"
                    "  var frames = document.querySelectorAll(\"pre.frame\"), shown = 0;\n"
                    "  setInterval(function () {\n"
                    "    frames[shown].classList.remove(\"shown\");\n"
                    "    shown = (shown + 1) % frames.length;\n"
                    "    frames[shown].classList.add(\"shown\");\n"
                    "  }, 1000 / " +
                    std::to_string(fps) +
                    ");\n"
                    "})();\n"
                    "</script>\n"
                    "</body>\n</html>\n";
  BufferedWrite(out, end);
}
