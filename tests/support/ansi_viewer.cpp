// Test-side ANSI viewer.
#include "support/ansi_viewer.h"

#include <cctype>

namespace {

// ANSI colour number (30..37) to PC colour index 0..7.
int PcColour(int ansi) {
  // ANSI numbers count red as 1 and blue as 4, the PC the other way round, so 31 gives 4 and 34
  // gives 1. There is no range check: the caller must pass 30..37.
  static const int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[ansi - 30];
}

}  // namespace

ViewedPicture ViewAnsi(const std::string& bytes) {
  ViewedPicture picture;
  int row = 0, column = 0;
  int colour = 7;
  bool bold = false;
  // Rows are added only when a cell is drawn, so trailing line feeds leave no empty rows; skipped
  // cells keep colour -1.
  auto ensure = [&](int r) {
    while (static_cast<int>(picture.rows.size()) <= r) picture.rows.emplace_back(80, ViewedCell{-1, 0});
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 27) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        picture.error = "ESC without [ at byte " + std::to_string(i);
        return picture;
      }
      size_t j = i + 2;
      // -1 means no digits were given: A and C then move by 1, while a bare ESC[m ends in the SGR
      // error.
      int number = -1;
      while (j < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[j]))) {
        number = (number < 0 ? 0 : number * 10) + (bytes[j] - '0');
        ++j;
      }
      if (j >= bytes.size()) {
        picture.error = "unfinished escape at byte " + std::to_string(i);
        return picture;
      }
      char final = bytes[j];
      if (final == 'm') {
        if (number == 0) {
          bold = false;
          colour = 7;
        } else if (number == 1) {
          bold = true;
        } else if (number >= 30 && number <= 37) {
          colour = PcColour(number);
        } else if (number >= 40 && number <= 47) {
          // background: the pictures only ever set black
        } else {
          picture.error = "unknown SGR " + std::to_string(number);
          return picture;
        }
      } else if (final == 'A') {
        row -= number < 0 ? 1 : number;
        if (row < 0) row = 0;
      } else if (final == 'C') {
        column += number < 0 ? 1 : number;
        if (column > 79) column = 79;
      } else if (final == 'J') {
        picture.rows.clear();
        row = column = 0;
      } else {
        picture.error = std::string("unknown escape ") + final;
        return picture;
      }
      // Leaves i on the final byte, and the loop's own step moves past it.
      i = j;
    } else if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      // The column stays as it was; only CR returns it to 0.
      ++row;
    } else {
      ensure(row);
      picture.rows[row][column] = ViewedCell{colour + (bold ? 8 : 0), c};
      // The wrap happens as soon as column 80 is drawn, so a CR LF straight after a full line
      // leaves a row undrawn.
      if (++column == 80) {
        column = 0;
        ++row;
      }
    }
  }
  return picture;
}
