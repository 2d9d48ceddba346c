// Screen widgets, drawn only through the console operations.
#include "console/widgets.h"

#include <algorithm>
#include <vector>

std::string ShortenMiddle(const std::string& text, size_t length) {
  if (text.size() <= length) return text;
  if (length < 3) return text.substr(0, length);
  size_t tail = (length - 3) / 2;
  size_t head = length - 3 - tail;
  return text.substr(0, head) + "..." + text.substr(text.size() - tail);
}

std::string ShortenStart(const std::string& text, size_t length) {
  if (text.size() <= length) return text;
  if (length < 3) return text.substr(text.size() - length);
  return "..." + text.substr(text.size() - (length - 3));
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
                    reinterpret_cast<const uint8_t*>(attributes.data()), static_cast<int>(text.size()));
  ConsoleShow(c);
}

namespace {

void PutAt(Console& c, int column, int row, uint8_t character) {
  MoveCursor(c, column, row);
  WriteText(c, std::string(1, static_cast<char>(character)));
}

}  // namespace

void DrawFrame(Console& c, uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t background, uint8_t foreground) {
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

namespace {

// The least of a long name the error box's second line keeps, however long
// the reason: enough to tell the file by.
constexpr size_t kLeastNameRoom = 24;

// Lines of text in a box whose top border is on `row`, each line centred on
// the screen (as a box of that line alone would hold it) on the rows below,
// the box as wide as the longest line and a blank either side. The cursor
// is left just after the last line.
void ShowLines(Console& c, const std::vector<std::string>& lines, uint8_t background, uint8_t foreground, uint8_t row) {
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  int n = static_cast<int>(longest);
  int x = (kScreenColumns - (n + 4)) / 2 + 1;
  DrawFrame(c, static_cast<uint8_t>(x), row, static_cast<uint8_t>(n + 4), static_cast<uint8_t>(lines.size() + 1),
            background, foreground);
  uint8_t saved_background, saved_foreground;
  GetColors(c, saved_background, saved_foreground);
  SetColors(c, background, foreground);
  for (size_t i = 0; i < lines.size(); ++i) {
    int width = static_cast<int>(lines[i].size());
    MoveCursor(c, (kScreenColumns - (width + 4)) / 2 + 3, row + 1 + static_cast<int>(i));
    WriteGlyphs(c, lines[i]);
  }
  SetColors(c, saved_background, saved_foreground);
}

// The error box's line for a file and a reason, cut to fit the box.
std::string FileAndReason(const std::string& name, const std::string& reason) {
  const std::string separator = ": ";
  const size_t room = kMessageRoom - separator.size();
  const std::string why = ShortenMiddle(reason, room - std::min(name.size(), kLeastNameRoom));
  return ShortenStart(name, room - why.size()) + separator + why;
}

}  // namespace

void ShowMessage(Console& c, const std::string& message, uint8_t background, uint8_t foreground, uint8_t row) {
  ShowLines(c, {ShortenMiddle(message, kMessageRoom)}, background, foreground, row);
}

void ReportError(Console& c, const std::string& text) { ReportError(c, text, "", ""); }

void ReportError(Console& c, const std::string& text, const std::string& name, const std::string& reason) {
  const bool detailed = !name.empty() || !reason.empty();
  const std::string notice = detailed ? text + " (" + name + ": " + reason + ")" : text;
  if (c.backend->Interactive()) c.held_notices.push_back(notice);
  c.backend->Notice(notice);
  DrawFrame(c, 1, kErrorAreaRow, kScreenColumns - 1, kScreenRows - kErrorAreaRow, kErrorAreaColour, kErrorAreaColour);
  std::vector<std::string> lines{ShortenMiddle(text, kMessageRoom)};
  if (detailed) lines.push_back(FileAndReason(name, reason));
  ShowLines(c, lines, kErrorBoxBackground, kErrorBoxForeground, detailed ? kErrorAreaRow : kErrorBoxRow);
  WriteText(c, std::string(1, '\a'));
  WaitKey(c);
}
