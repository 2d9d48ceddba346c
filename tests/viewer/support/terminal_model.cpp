// The pending-wrap terminal model.
#include "terminal_model.h"

#include "support/cp437.h"

namespace {

// PC colour order and ANSI colour order map onto each other the same way.
constexpr int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Writes one glyph at the cursor in the pen's colours. Rows are created only here, so line feeds
// alone move the cursor without growing the grid.
void Put(TerminalModel& t, char32_t glyph) {
  // The wrap happens when a further glyph arrives. With 80 columns, the 80th glyph stays in column
  // 79 with the wrap pending, so a CR LF after it moves down one row, not two.
  if (t.wrap_pending) {
    t.wrap_pending = false;
    t.column = 0;
    ++t.row;
  }
  while (static_cast<int>(t.rows.size()) <= t.row) t.rows.emplace_back(t.columns);
  TerminalCell cell = t.pen;
  cell.glyph = glyph;
  t.rows[t.row][t.column] = cell;
  if (t.column == t.columns - 1) {
    t.wrap_pending = true;
  } else {
    ++t.column;
  }
}

void Graphics(TerminalModel& t, const std::vector<int>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    int n = p[i];
    if (n == 0) {
      t.pen = TerminalCell{};
    } else if (n == 1) {
      t.pen.bold = true;
    } else if (n == 22) {
      t.pen.bold = false;
    } else if (n == 5) {
      t.pen.blink = true;
    } else if (n == 25) {
      t.pen.blink = false;
    } else if (n >= 30 && n <= 37) {
      t.pen.foreground = n - 30;
    } else if (n >= 90 && n <= 97) {
      t.pen.foreground = n - 90 + 8;
    } else if (n == 39) {
      t.pen.foreground = -1;
    } else if (n >= 40 && n <= 47) {
      t.pen.background = n - 40;
    } else if (n == 49) {
      t.pen.background = -1;
    } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      int colour = p[i + 2];
      // Of the indexed colours only those a cell can hold are kept, 0 to 15 here and 0 to 7 for
      // the background. The rest become -2, set but without a console colour, and
      // TerminalCellAttribute answers -1 for them.
      if (n == 38)
        t.pen.foreground = colour < 16 ? colour : -2;
      else
        t.pen.background = colour < 8 ? colour : -2;
      // Skips the two arguments; otherwise 38;5;1 would also switch on blink and bold.
      i += 2;
    } else {
      t.error = "SGR " + std::to_string(n);
    }
  }
}

}  // namespace

// The cursor, pen and pending wrap carry over between calls, but an escape or UTF-8 sequence must
// be complete within one text. Once an error is set, later calls do nothing.
void TerminalFeed(TerminalModel& t, const std::string& text, bool tty_line_ends) {
  size_t i = 0;
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < text.size() && t.error.empty()) {
    unsigned char c = byte(i);
    if (c == '\n') {
      if (tty_line_ends) {
        t.column = 0;
        t.wrap_pending = false;
      }
      ++t.row;
      t.wrap_pending = false;
      ++i;
    } else if (c == '\r') {
      t.column = 0;
      t.wrap_pending = false;
      ++i;
    } else if (c == 27) {
      if (i + 1 >= text.size() || text[i + 1] != '[') {
        t.error = "ESC not starting a CSI at byte " + std::to_string(i);
        return;
      }
      size_t j = i + 2;
      // Starting with one zero makes a bare ESC [ m a reset, and an empty parameter also reads as
      // 0.
      std::vector<int> params(1, 0);
      while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) {
        if (text[j] == ';') {
          params.push_back(0);
        } else {
          params.back() = params.back() * 10 + (text[j] - '0');
          // Checked after each digit, so the number cannot overflow however long the digits run.
          if (params.back() > 1000) {
            t.error = "huge parameter";
            return;
          }
        }
        ++j;
      }
      if (j >= text.size() || text[j] != 'm') {
        t.error = "control sequence other than SGR at byte " + std::to_string(i);
        return;
      }
      Graphics(t, params);
      i = j + 1;
    } else if (c < 0x20 || c == 0x7F) {
      t.error = "control byte " + std::to_string(c) + " at byte " + std::to_string(i);
      return;
    } else {
      // One UTF-8 sequence.
      size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
      if (length == 0 || i + length > text.size()) {
        t.error = "bad UTF-8 at byte " + std::to_string(i);
        return;
      }
      // The mask keeps the lead byte's payload bits. For E2 96 88 it leaves 2, and the two
      // following bytes make 0x96, then 0x2588.
      char32_t value = length == 1 ? c : c & (0x7F >> length);
      for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
          t.error = "bad UTF-8 at byte " + std::to_string(i);
          return;
        }
        value = (value << 6) | (byte(i + k) & 0x3F);
      }
      if (value >= 0x80 && value < 0xA0) {
        t.error = "C1 control at byte " + std::to_string(i);
        return;
      }
      Put(t, value);
      i += length;
    }
  }
}

int TerminalCellCharacter(const TerminalCell& cell) {
  if (cell.glyph == 0) return -1;
  return Cp437FromCodePoint(cell.glyph);
}

int TerminalCellAttribute(const TerminalCell& cell) {
  if (cell.foreground < 0 || cell.background < 0 || cell.bold) return -1;
  // Bit 8, the bright half, is the same in both orders, so only the low three bits are swapped:
  // ANSI 9 becomes 8 | 4 = 12.
  int foreground = (cell.foreground & 8) | kSwap[cell.foreground & 7];
  return (cell.blink ? 0x80 : 0) | (kSwap[cell.background] << 4) | foreground;
}
