// The replay on the console model: the PC console's wrap, cursor moves,
// colours, scrolling and end of file, and what it does with everything else.
#include "viewer/replay.h"

#include <gtest/gtest.h>

#include <string>

#include "support/view_test_support.h"

namespace {

// A row's characters without the blanks at its end.
std::string Trimmed(const std::string& row) {
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? "" : row.substr(0, end + 1);
}

std::vector<std::string> Texts(const ConsoleRows& rows) {
  std::vector<std::string> out;
  for (const std::string& r : rows.chars) out.push_back(Trimmed(r));
  return out;
}

struct TextCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;
  int width = 80;
};

// Tests are named by their case.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

const std::string k80(80, 'a');

const TextCase kTextCases[] = {
    {"wrap_right_after_column_80", k80 + "b", {k80, "b"}},
    {"line_end_after_a_full_row_leaves_a_blank_row", k80 + "\r\nb", {k80, "", "b"}},
    {"cursor_up_after_the_wrap_returns_to_the_next_row", k80 + "\r\n\x1b[Ab", {k80, "b"}},
    {"split_line_continues_where_it_left_off", "abc\r\n\x1b[A\x1b[3Cdef", {"abcdef"}},
    {"cursor_forward_stops_at_the_last_column", "\x1b[999999999Cxy", {std::string(79, ' ') + "x", "y"}},
    {"cursor_forward_80_from_column_1", "\x1b[80Cz", {std::string(79, ' ') + "z"}},
    {"cursor_forward_defaults_to_one", "a\x1b[Cb\x1b[0Cc", {"a b c"}},
    {"cursor_up_stops_at_the_top", "\x1b[999999999Aa\r\n\r\n\x1b[Ab", {"a", "b"}},
    {"clear_screen_drops_the_screen_and_homes", "abc\r\n\x1b[2Jd", {"d"}},
    {"other_erase_modes_do_nothing", "abc\x1b[Jd\x1b[1Je", {"abcde"}},
    {"backspace_moves_left_and_stops_at_column_1", "ab\bc\r\b\bd", {"dc"}},
    {"bell_shows_nothing", "a\ab", {"ab"}},
    {"character_26_ends_the_picture", std::string("ab\x1a") + "cd\r\nef", {"ab"}},
    {"tab_and_other_controls_are_glyphs", "\t\x01\x7f\x1f", {"\t\x01\x7f\x1f"}},
    {"width_40_wraps_after_column_40",
     std::string(41, 'q') + "\x1b[99Cz",
     {std::string(40, 'q'), "q" + std::string(38, ' ') + "z"},
     40},
    {"osc_dcs_and_queries_are_dropped",
     "A\x1b]0;title\aB\x1b]52;c;aGk=\x1b\\C\x1bP1$qm\x1b\\D\x1b[6nE\x1b[cF\x1b[>cG\x1b[?1049hH",
     {"ABCDEFGH"}},
    {"other_escapes_are_dropped",
     "A\x1b(BB\x1b"
     "7C\x1b"
     "cD\x1b[2;5HE\x1b[KF\x1b[BG\x1b[DH",
     {"ABCDEFGH"}},
    {"an_unfinished_sequence_swallows_nothing_after_its_end", "A\x1b[12\r\nB", {"A", "B"}},
    {"a_string_without_its_end_hides_the_rest", "A\x1b]0;never ends\r\nB", {"A"}},
    {"sequence_of_too_many_parameters_is_dropped", "A\x1b[" + std::string(40, ';') + "1CB", {"AB"}},
    {"nothing_drawn_no_rows", "\x1b[40m\x1b[2J\r\n\r\n", {}},
};

class ReplayText : public testing::TestWithParam<TextCase> {};

TEST_P(ReplayText, RowsAsTheConsoleShowsThem) {
  const TextCase& c = GetParam();
  EXPECT_EQ(Texts(ReplayBytes(c.bytes, c.width)), c.rows);
  // The same in pieces of one byte: the parser keeps its place.
  EXPECT_EQ(Texts(ReplayBytes(c.bytes, c.width, 1)), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayText, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ColourCase {
  const char* name;
  std::string bytes;  // followed by "X", whose attribute is checked
  int attribute;
};

// Tests are named by their case.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

const ColourCase kColourCases[] = {
    {"start_light_grey_on_black", "", 0x07},
    {"bold_brightens", "\x1b[1;33m", 0x0E},
    {"bold_after_the_colour", "\x1b[33;1m", 0x0E},
    {"bold_black_is_dark_grey", "\x1b[1m\x1b[30m", 0x08},
    {"colour_keeps_bold", "\x1b[1m\x1b[34m\x1b[31m", 0x0C},
    {"reset_drops_bold_and_colours", "\x1b[1;31;44m\x1b[0;32m", 0x02},
    {"empty_parameters_reset", "\x1b[1;35;42m\x1b[m", 0x07},
    {"background_and_blink", "\x1b[44;5m", 0x97},
    {"unknown_numbers_ignored", "\x1b[36;4;7;22;39;49m", 0x03},
    {"huge_number_ignored", "\x1b[32m\x1b[99999999999999999999m", 0x02},
};

class ReplayColour : public testing::TestWithParam<ColourCase> {};

TEST_P(ReplayColour, AttributeOfTheNextGlyph) {
  ConsoleRows rows = ReplayBytes(GetParam().bytes + "X");
  ASSERT_EQ(rows.chars.size(), 1u);
  EXPECT_EQ(rows.chars[0][0], 'X');
  EXPECT_EQ(static_cast<uint8_t>(rows.attrs[0][0]), GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayColour, testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Replay, ClearAndScrollBlankInTheCurrentColours) {
  ConsoleRows rows = ReplayBytes("\x1b[41m\x1b[2JA\x1b[44m" + std::string(25, '\n') + "B");
  ASSERT_EQ(rows.chars.size(), 26u);
  EXPECT_EQ(static_cast<uint8_t>(rows.attrs[0][1]), 0x47);   // cleared in red
  EXPECT_EQ(static_cast<uint8_t>(rows.attrs[25][1]), 0x17);  // scrolled in blue
}

// A picture far taller than the screen: every row is handed on once, in
// order, as it scrolls off; nothing is kept but the screen.
TEST(Replay, TallPictureHandsOnEveryRowInOrder) {
  struct Check {
    uint64_t rows = 0;
    uint64_t wrong = 0;
  } check;
  auto take = [](void* context, const uint8_t* chars, const uint8_t*, int width) {
    auto& c = *static_cast<Check*>(context);
    std::string expected = std::to_string(c.rows);
    std::string got(reinterpret_cast<const char*>(chars), expected.size());
    if (got != expected || width != 80 || chars[expected.size()] != ' ') ++c.wrong;
    ++c.rows;
  };
  Replay replay;
  ReplayStart(replay, 80);
  RowSink sink{take, &check};
  const uint64_t kRows = 200000;
  std::string piece;
  for (uint64_t r = 0; r < kRows; ++r) {
    piece += "\x1b[1;3" + std::to_string(r % 8) + "m" + std::to_string(r) + "\r\n";
    if (piece.size() > 4096 || r + 1 == kRows) {
      ReplayFeed(replay, reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), sink);
      piece.clear();
    }
  }
  ReplayFinish(replay, sink);
  EXPECT_EQ(check.rows, kRows);
  EXPECT_EQ(check.wrong, 0u);
}

}  // namespace
