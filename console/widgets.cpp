// Screen widgets, drawn only through the console operations.
#include "console/widgets.h"

std::string ShortenMiddle(const std::string& text, size_t length) {
  if (text.size() <= length) return text;
  if (length < 3) return text.substr(0, length);
  size_t tail = (length - 3) / 2;
  size_t head = length - 3 - tail;
  return text.substr(0, head) + "..." + text.substr(text.size() - tail);
}

void GetColors(const Console& c, uint8_t& background, uint8_t& foreground) {
  uint8_t attribute = CurrentAttribute(c);
  background = static_cast<uint8_t>(AttributeBackground(attribute));
  foreground = static_cast<uint8_t>(AttributeForeground(attribute) | (attribute & kBlinkBit));
}

void SetColors(Console& c, uint8_t background, uint8_t foreground) {
  SetBackground(c, background);
  SetForeground(c, foreground);
}

void WriteText(Console& c, const std::string& text) {
  PutText(c, text);
  ConsoleShow(c);
}

void WriteGlyphs(Console& c, const std::string& text) {
  if (text.empty()) return;
  std::string attributes(text.size(), static_cast<char>(CurrentAttribute(c)));
  ConsoleWriteCells(c, reinterpret_cast<const uint8_t*>(text.data()),
                    reinterpret_cast<const uint8_t*>(attributes.data()),
                    static_cast<int>(text.size()));
  ConsoleShow(c);
}

namespace {

void PutAt(Console& c, int column, int row, uint8_t character) {
  MoveCursor(c, column, row);
  WriteText(c, std::string(1, static_cast<char>(character)));
}

}  // namespace

void DrawFrame(Console& c, uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t background,
               uint8_t foreground) {
  uint8_t saved_background, saved_foreground;
  GetColors(c, saved_background, saved_foreground);
  SetColors(c, background, foreground);
  for (int row = y + 1; row <= y + h; ++row) {
    MoveCursor(c, x, row);
    WriteText(c, std::string(w, ' '));
  }
  PutAt(c, x, y, kFrameTopLeft);
  PutAt(c, x + w, y, kFrameTopRight);
  PutAt(c, x, y + h, kFrameBottomLeft);
  PutAt(c, x + w, y + h, kFrameBottomRight);
  for (int i = 1; i <= w - 1; ++i) {
    PutAt(c, x + i, y, kFrameHorizontal);
    PutAt(c, x + i, y + h, kFrameHorizontal);
  }
  for (int i = 1; i <= h - 1; ++i) {
    PutAt(c, x, y + i, kFrameVertical);
    PutAt(c, x + w, y + i, kFrameVertical);
  }
  SetColors(c, saved_background, saved_foreground);
}

void ShowMessage(Console& c, const std::string& message, uint8_t background, uint8_t foreground,
                 uint8_t row) {
  const std::string text = ShortenMiddle(message, kMessageRoom);
  int n = static_cast<int>(text.size());
  // The text between two blanks and the borders, centred.
  int x = (kScreenColumns - (n + 4)) / 2 + 1;
  DrawFrame(c, static_cast<uint8_t>(x), row, static_cast<uint8_t>(n + 4), 2, background, foreground);
  MoveCursor(c, x + 2, row + 1);
  uint8_t saved_background, saved_foreground;
  GetColors(c, saved_background, saved_foreground);
  SetColors(c, background, foreground);
  WriteGlyphs(c, text);
  SetColors(c, saved_background, saved_foreground);
}

void ReportError(Console& c, const std::string& text) { ReportError(c, text, ""); }

void ReportError(Console& c, const std::string& text, const std::string& detail) {
  c.backend->Notice(detail.empty() ? text : text + " (" + detail + ")");
  DrawFrame(c, 1, kErrorAreaRow, kScreenColumns - 1, kScreenRows - kErrorAreaRow, kErrorAreaColour,
            kErrorAreaColour);
  ShowMessage(c, text, kErrorBoxBackground, kErrorBoxForeground, kErrorBoxRow);
  WriteText(c, std::string(1, '\a'));
  WaitKey(c);
}
