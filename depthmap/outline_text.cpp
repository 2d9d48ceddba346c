// FreeType rendering of words onto the cell grid.
#include "depthmap/outline_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Below this em width, in cells, letters can no longer be told apart.
constexpr double kSmallestEm = 2.0;

struct Ink {
  int x, y;  // cell, relative to the line's pen start and baseline
  float value;
};

// One line at the face's current size: its covered cells, ink-tight.
Coverage LayOutLine(FT_Face face, const std::u32string& line) {
  std::vector<Ink> ink;
  long pen = 0;  // 26.6
  int last_ink_right = INT_MIN / 2;
  for (char32_t c : line) {
    FT_UInt index = FT_Get_Char_Index(face, c);
    // Light hinting lines the letters' horizontal edges up with the cell
    // rows and leaves their widths alone.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& b = g->bitmap;
    int first = INT_MAX, last = -1;
    for (unsigned row = 0; row < b.rows; ++row) {
      const unsigned char* p = b.buffer + static_cast<long>(row) * b.pitch;
      for (unsigned col = 0; col < b.width; ++col) {
        if (p[col] == 0) continue;
        first = std::min(first, static_cast<int>(col));
        last = std::max(last, static_cast<int>(col));
      }
    }
    if (last >= 0) {
      int x = static_cast<int>((pen + 32) >> 6) + g->bitmap_left;
      // One empty column at least between this letter and the one before.
      int shift = last_ink_right + 2 - (x + first);
      if (shift > 0) {
        x += shift;
        pen += static_cast<long>(shift) * 64;
      }
      for (unsigned row = 0; row < b.rows; ++row) {
        const unsigned char* p = b.buffer + static_cast<long>(row) * b.pitch;
        for (unsigned col = 0; col < b.width; ++col) {
          if (p[col] != 0) ink.push_back({x + static_cast<int>(col), static_cast<int>(row) - g->bitmap_top, p[col] / 255.0f});
        }
      }
      last_ink_right = x + last;
    }
    pen += g->advance.x;
  }
  Coverage out;
  if (ink.empty()) {
    // An empty line keeps the height of a capital letter.
    out.width = 0;
    out.height = std::max(1, static_cast<int>(std::lround(face->size->metrics.ascender / 64.0 * 0.7)));
    return out;
  }
  int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
  for (const Ink& i : ink) {
    left = std::min(left, i.x);
    right = std::max(right, i.x);
    top = std::min(top, i.y);
    bottom = std::max(bottom, i.y);
  }
  out.width = right - left + 1;
  out.height = bottom - top + 1;
  out.value.assign(static_cast<size_t>(out.width) * out.height, 0.0f);
  for (const Ink& i : ink) {
    float& cell = out.value[static_cast<size_t>(i.y - top) * out.width + (i.x - left)];
    cell = std::max(cell, i.value);
  }
  return out;
}

// All lines at em width `em` cells, stacked and centred.
Coverage LayOut(FT_Face face, double em, const std::vector<std::u32string>& lines) {
  // The em is `em` pixels wide and em / 2 pixels tall: one pixel per cell.
  FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(em * 64)),
                   static_cast<FT_F26Dot6>(std::lround(em * 32)), 72, 72);
  std::vector<Coverage> laid;
  int width = 0, height = 0;
  for (const auto& line : lines) {
    laid.push_back(LayOutLine(face, line));
    width = std::max(width, laid.back().width);
    height += laid.back().height;
  }
  height += static_cast<int>(lines.size()) - 1;
  Coverage out;
  out.width = width;
  out.height = height;
  out.value.assign(static_cast<size_t>(width) * std::max(height, 0), 0.0f);
  int y0 = 0;
  for (const Coverage& line : laid) {
    int x0 = (width - line.width) / 2;
    for (int y = 0; y < line.height && line.width > 0; ++y) {
      for (int x = 0; x < line.width; ++x) out.value[static_cast<size_t>(y0 + y) * width + x0 + x] = line.at(x, y);
    }
    y0 += line.height + 1;
  }
  return out;
}

bool Fits(const Coverage& c, int max_width, int max_height) {
  return c.width <= max_width && c.height <= max_height;
}

}  // namespace

bool RenderOutlineText(const std::string& font_path, const std::vector<std::u32string>& lines, int max_width,
                       int max_height, Coverage& out, double& em, std::string& error, bool& font_failed) {
  font_failed = true;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    error = "FreeType cannot start";
    return false;
  }
  FT_Face face = nullptr;
  FT_Error status = FT_New_Face(library, font_path.c_str(), 0, &face);
  if (status != 0 || !FT_IS_SCALABLE(face)) {
    error = status != 0 ? "cannot be loaded as a font (FreeType error " + std::to_string(status) + ")"
                        : "is not an outline font";
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return false;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  font_failed = false;
  // The largest size that fits, by halving the interval: the size grows
  // with the em in steps of a sixteenth of a cell.
  double low = kSmallestEm, high = std::max(kSmallestEm, 2.0 * std::max(max_width, 2 * max_height));
  Coverage best = LayOut(face, low, lines);
  bool found = Fits(best, max_width, max_height);
  if (found) {
    while (high - low > 1.0 / 16) {
      double mid = (low + high) / 2;
      Coverage c = LayOut(face, mid, lines);
      if (Fits(c, max_width, max_height)) {
        low = mid;
        best = std::move(c);
      } else {
        high = mid;
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!found) {
    error = "the words do not fit in " + std::to_string(max_width) + " x " + std::to_string(max_height) +
            " cells even in small letters: use fewer letters or break the line with \\n";
    return false;
  }
  out = CropToInk(best);
  em = low;
  return true;
}
