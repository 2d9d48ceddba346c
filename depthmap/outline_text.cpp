// FreeType rendering of words onto the cell grid.
#include "depthmap/outline_text.h"

#include FT_ERRORS_H
#include FT_OUTLINE_H
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "depthmap/font_lookup.h"

namespace {

// Below this em width, in cells, letters can no longer be told apart.
constexpr double kSmallestEm = 2.0;
// Installed fonts tried for a letter the font lacks.
constexpr size_t kCandidatesPerLetter = 3;
// Outlines only: a font's embedded bitmaps are of other depths.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

std::string FreeTypeFailure(FT_Error status, const std::string& what) {
  if (status == FT_Err_Out_Of_Memory) return "out of memory";
  return what + " (FreeType error " + std::to_string(status) + ")";
}

bool MapFile(const std::string& path, MappedFont& mapped, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    close(fd);
    error = "cannot be loaded as a font (not a font file)";
    return false;
  }
  void* data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  const int status = errno;
  close(fd);
  if (data == MAP_FAILED) {
    error = status == ENOMEM ? "out of memory" : std::strerror(status);
    return false;
  }
  mapped.data = data;
  mapped.size = static_cast<size_t>(st.st_size);
  return true;
}

// The face `index` of the font file; null with the reason when it cannot
// be loaded.
FT_Face OpenFace(OutlineFont& font, const std::string& path, int index, std::string& error) {
  MappedFont mapped;
  if (!MapFile(path, mapped, error)) return nullptr;
  font.files.push_back(mapped);
  FT_Face face = nullptr;
  FT_Error status = FT_New_Memory_Face(font.library, static_cast<const FT_Byte*>(mapped.data),
                                       static_cast<FT_Long>(mapped.size), index, &face);
  if (status != 0) {
    error = FreeTypeFailure(status, "cannot be loaded as a font");
    return nullptr;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  return face;
}

// The face and glyph that draw c: the font's own, or the stand-in's, or
// for a blank no font has, the font's space. False when there is none.
bool Choose(const OutlineFont& font, char32_t c, FT_Face& face, FT_UInt& index) {
  face = font.face;
  index = FT_Get_Char_Index(face, c);
  if (index != 0) return true;
  auto it = std::lower_bound(font.fallback.begin(), font.fallback.end(), c,
                             [](const std::pair<char32_t, FT_Face>& f, char32_t letter) { return f.first < letter; });
  if (it != font.fallback.end() && it->first == c) {
    face = it->second;
    index = FT_Get_Char_Index(face, c);
    return index != 0;
  }
  if (IsBlankLetter(c)) index = FT_Get_Char_Index(face, U' ');
  return index != 0;
}

enum class Fit { kFits, kTooBig, kFailed };

// What one attempt at a size may do: the room, and the pixels it may have
// FreeType render before it is taken for too large.
struct Attempt {
  int max_width;
  int max_height;
  uint64_t budget;
  uint64_t rendered;
  std::string error;
};

// Loads and renders the glyph unless it alone is larger than the room, or
// it would take the attempt past its budget.
Fit RenderGlyph(FT_Face face, FT_UInt index, char32_t c, Attempt& attempt) {
  FT_Error status = FT_Load_Glyph(face, index, kLoadFlags);
  // A font whose hinting fails at some size is still drawn, unhinted.
  if (status != 0 && status != FT_Err_Out_Of_Memory)
    status = FT_Load_Glyph(face, index, kLoadFlags | FT_LOAD_NO_HINTING);
  FT_GlyphSlot g = face->glyph;
  if (status == 0 && g->format != FT_GLYPH_FORMAT_OUTLINE) status = FT_Err_Invalid_Glyph_Format;
  if (status != 0) {
    attempt.error = FreeTypeFailure(status, "the font cannot draw " + NameLetters({c}));
    return Fit::kFailed;
  }
  FT_BBox box;
  FT_Outline_Get_CBox(&g->outline, &box);
  const int64_t width = ((static_cast<int64_t>(box.xMax) + 63) >> 6) - (static_cast<int64_t>(box.xMin) >> 6);
  const int64_t height = ((static_cast<int64_t>(box.yMax) + 63) >> 6) - (static_cast<int64_t>(box.yMin) >> 6);
  if (width > attempt.max_width + 2 || height > attempt.max_height + 2) return Fit::kTooBig;
  attempt.rendered += static_cast<uint64_t>(width + 1) * static_cast<uint64_t>(height + 1);
  if (attempt.rendered > attempt.budget) return Fit::kTooBig;
  status = FT_Render_Glyph(g, FT_RENDER_MODE_LIGHT);
  if (status != 0) {
    attempt.error = FreeTypeFailure(status, "the font cannot draw " + NameLetters({c}));
    return Fit::kFailed;
  }
  return Fit::kFits;
}

struct Ink {
  int x, y;  // cell: from the line's first ink, and from the baseline
  float value;
};

// One line at the faces' current size: its covered cells, ink-tight.
Fit LayOutLine(const OutlineFont& font, const std::u32string& line, Attempt& attempt, Coverage& out) {
  std::vector<Ink> ink;
  int64_t pen = 0;  // 26.6
  bool inked = false;
  int64_t line_left = 0, last_ink_right = INT64_MIN / 2;
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (char32_t c : line) {
    if (IsDefaultIgnorable(c)) continue;
    FT_Face face = nullptr;
    FT_UInt index = 0;
    if (!Choose(font, c, face, index)) continue;
    // Light hinting lines the letters' horizontal edges up with the cell
    // rows and leaves their widths alone.
    if (Fit fit = RenderGlyph(face, index, c, attempt); fit != Fit::kFits) return fit;
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& b = g->bitmap;
    int first = INT_MAX, last = -1, first_row = INT_MAX, last_row = -1;
    for (unsigned row = 0; row < b.rows; ++row) {
      const unsigned char* p = b.buffer + static_cast<long>(row) * b.pitch;
      for (unsigned col = 0; col < b.width; ++col) {
        if (p[col] == 0) continue;
        first = std::min(first, static_cast<int>(col));
        last = std::max(last, static_cast<int>(col));
        first_row = std::min(first_row, static_cast<int>(row));
        last_row = std::max(last_row, static_cast<int>(row));
      }
    }
    if (last >= 0) {
      int64_t x = ((pen + 32) >> 6) + g->bitmap_left;
      // One empty column at least between this letter and the one before.
      int64_t shift = last_ink_right + 2 - (x + first);
      if (shift > 0) {
        x += shift;
        pen += shift * 64;
      }
      if (!inked) line_left = x + first;
      inked = true;
      top = std::min<int64_t>(top, first_row - g->bitmap_top);
      bottom = std::max<int64_t>(bottom, last_row - g->bitmap_top);
      if (x + last - line_left + 1 > attempt.max_width || bottom - top + 1 > attempt.max_height) return Fit::kTooBig;
      for (unsigned row = 0; row < b.rows; ++row) {
        const unsigned char* p = b.buffer + static_cast<long>(row) * b.pitch;
        for (unsigned col = 0; col < b.width; ++col) {
          if (p[col] != 0) {
            ink.push_back(
                {static_cast<int>(x + col - line_left), static_cast<int>(row) - g->bitmap_top, p[col] / 255.0f});
          }
        }
      }
      last_ink_right = x + last;
    }
    pen += g->advance.x;
  }
  out = Coverage{};
  if (!inked) {
    // An empty line keeps the height of a capital letter.
    const double capital = std::lround(font.face->size->metrics.ascender / 64.0 * 0.7);
    if (capital > attempt.max_height) return Fit::kTooBig;
    out.height = std::max(1, static_cast<int>(capital));
    return Fit::kFits;
  }
  out.width = static_cast<int>(last_ink_right - line_left + 1);
  out.height = static_cast<int>(bottom - top + 1);
  out.value.assign(static_cast<size_t>(out.width) * out.height, 0.0f);
  for (const Ink& i : ink) {
    float& cell = out.value[static_cast<size_t>(i.y - top) * out.width + i.x];
    cell = std::max(cell, i.value);
  }
  return Fit::kFits;
}

// All lines at em width `em` cells, stacked and centred.
Fit LayOut(OutlineFont& font, double em, const std::vector<std::u32string>& lines, Attempt& attempt, Coverage& out) {
  // The em is `em` pixels wide and em / 2 pixels tall: one pixel per cell.
  const FT_F26Dot6 width = static_cast<FT_F26Dot6>(std::lround(em * 64));
  const FT_F26Dot6 height = static_cast<FT_F26Dot6>(std::lround(em * 32));
  if (FT_Set_Char_Size(font.face, width, height, 72, 72) != 0) return Fit::kTooBig;
  for (FT_Face face : font.fallback_faces) {
    if (FT_Set_Char_Size(face, width, height, 72, 72) != 0) return Fit::kTooBig;
  }
  attempt.rendered = 0;
  std::vector<Coverage> laid;
  int total_width = 0, total_height = -1;
  for (const auto& line : lines) {
    laid.emplace_back();
    if (Fit fit = LayOutLine(font, line, attempt, laid.back()); fit != Fit::kFits) return fit;
    total_width = std::max(total_width, laid.back().width);
    total_height += laid.back().height + 1;
    if (total_height > attempt.max_height) return Fit::kTooBig;
  }
  out = Coverage{};
  out.width = total_width;
  out.height = std::max(total_height, 0);
  out.value.assign(static_cast<size_t>(out.width) * out.height, 0.0f);
  int y0 = 0;
  for (const Coverage& line : laid) {
    int x0 = (total_width - line.width) / 2;
    for (int y = 0; y < line.height && line.width > 0; ++y) {
      for (int x = 0; x < line.width; ++x) {
        out.value[static_cast<size_t>(y0 + y) * total_width + x0 + x] = line.at(x, y);
      }
    }
    y0 += line.height + 1;
  }
  return Fit::kFits;
}

}  // namespace

bool OpenOutlineFont(const std::string& path, const std::vector<std::u32string>& lines, OutlineFont& font,
                     std::string& error, bool& font_failed) {
  font_failed = true;
  if (FT_Error status = FT_Init_FreeType(&font.library); status != 0) {
    font.library = nullptr;
    error = FreeTypeFailure(status, "FreeType cannot start");
    return false;
  }
  font.face = OpenFace(font, path, 0, error);
  if (font.face == nullptr) return false;
  if (!FT_IS_SCALABLE(font.face)) {
    error = "is not an outline font";
    return false;
  }
  font_failed = false;
  std::vector<char32_t> lacking;
  for (char32_t c : DistinctLetters(lines)) {
    if (FT_Get_Char_Index(font.face, c) == 0) lacking.push_back(c);
  }
  if (lacking.empty()) return true;
  const std::vector<FallbackFont> candidates = FindFallbackFonts(path, lacking, kCandidatesPerLetter);
  struct Opened {
    std::string path;
    int index;
    FT_Face face;  // null when it cannot be loaded
  };
  std::vector<Opened> opened;
  std::vector<char32_t> nowhere;
  for (char32_t c : lacking) {
    FT_Face chosen = nullptr;
    for (const FallbackFont& candidate : candidates) {
      if (candidate.letter != c) continue;
      auto it = std::find_if(opened.begin(), opened.end(),
                             [&](const Opened& o) { return o.path == candidate.path && o.index == candidate.index; });
      if (it == opened.end()) {
        std::string ignored;
        FT_Face face = OpenFace(font, candidate.path, candidate.index, ignored);
        if (face == nullptr && ignored == "out of memory") {
          error = ignored;
          return false;
        }
        if (face != nullptr) font.fallback_faces.push_back(face);
        opened.push_back({candidate.path, candidate.index, face});
        it = opened.end() - 1;
      }
      if (it->face != nullptr && FT_IS_SCALABLE(it->face) && FT_Get_Char_Index(it->face, c) != 0) {
        chosen = it->face;
        break;
      }
    }
    if (chosen != nullptr) {
      font.fallback.push_back({c, chosen});
    } else if (!IsBlankLetter(c)) {
      nowhere.push_back(c);
    }
  }
  std::sort(
      font.fallback.begin(), font.fallback.end(),
      [](const std::pair<char32_t, FT_Face>& a, const std::pair<char32_t, FT_Face>& b) { return a.first < b.first; });
  if (!nowhere.empty()) {
    error = "no installed font has " + NameLetters(nowhere);
    return false;
  }
  return true;
}

void CloseOutlineFont(OutlineFont& font) {
  for (FT_Face face : font.fallback_faces) FT_Done_Face(face);
  if (font.face != nullptr) FT_Done_Face(font.face);
  if (font.library != nullptr) FT_Done_FreeType(font.library);
  for (const MappedFont& file : font.files) munmap(file.data, file.size);
  font = OutlineFont{};
}

bool FitOutlineText(OutlineFont& font, const std::vector<std::u32string>& lines, int max_width, int max_height,
                    Coverage& out, double& em, std::string& error) {
  // A layout that fits renders about the room's cells, twice at most for
  // the blank columns between letters; four times that is taken for too large.
  Attempt attempt{max_width,
                  max_height,
                  4 * static_cast<uint64_t>(max_width + 2) * static_cast<uint64_t>(max_height + 2) + 65536,
                  0,
                  {}};
  // The largest size that fits, by halving the interval: the em is a whole
  // number of sixteenths of a cell, so that the size chosen depends on the
  // words and the room alone, not on how far the search had to look.
  const long smallest = std::lround(kSmallestEm * 16);
  long low = smallest;
  long high = std::max(low + 1, std::lround(32.0 * std::max(max_width, 2 * max_height)));
  Coverage best;
  Fit fit = LayOut(font, low / 16.0, lines, attempt, best);
  if (fit == Fit::kFailed) {
    error = attempt.error;
    return false;
  }
  if (fit == Fit::kTooBig) {
    error = "the words do not fit in " + std::to_string(max_width) + " x " + std::to_string(max_height) +
            " cells even in small letters: use fewer letters or break the line with \\n";
    return false;
  }
  while (high - low > 1) {
    const long mid = low + (high - low) / 2;
    Coverage c;
    fit = LayOut(font, mid / 16.0, lines, attempt, c);
    if (fit == Fit::kFailed) {
      error = attempt.error;
      return false;
    }
    if (fit == Fit::kFits) {
      low = mid;
      best = std::move(c);
    } else {
      high = mid;
    }
  }
  out = CropToInk(best);
  em = low / 16.0;
  return true;
}
