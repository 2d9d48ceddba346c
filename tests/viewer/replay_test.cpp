// The replay on the console model: the PC console's wrap, cursor moves,
// colours, scrolling and end of file, and what it does with everything else.
#include "viewer/replay.h"

#include <gtest/gtest.h>

#include <string>

#include "support/view_test_support.h"

namespace {

// A row's characters without the blanks at its end.
std::string Trimmed(const std::string& row) {
  // Only spaces are cut, so a tab or a character 127 at the end of a row stays, since the console
  // draws them as glyphs. A row of nothing but blanks becomes an empty string.
  size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? "" : row.substr(0, end + 1);
}

// Blank rows stay in the list as empty strings, so a row too many or too few still makes a
// comparison fail. What is lost is the blanks after a row's last glyph: a case cannot tell drawn
// spaces there from cells never written.
std::vector<std::string> Texts(const ConsoleRows& rows) {
  std::vector<std::string> out;
  for (const std::string& r : rows.chars) out.push_back(Trimmed(r));
  return out;
}

// One input and the rows expected of it, trimmed as Texts() trims them. The width comes last so
// that a case leaving it out gets 80 columns.
struct TextCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> rows;
  int width = 80;
};

// Tests are named by their case.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// Must stay above kTextCases: the table's strings are built from it at start-up, and objects of
// one source file are initialised in the order they are defined.
const std::string k80(80, 'a');

// Some literals are split because a hex escape takes every hex digit after it: "\x1b" and "7C"
// written together would be one escape, not ESC, 7, C. After 80 letters the cursor is already on
// row 2, so a carriage return and line feed go on to row 3 and leave row 2 blank. A position of
// 99;999 is clamped to row 25, column 80, hence 24 empty rows before the "z".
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
    {"erase_above_does_nothing", "abc\x1b[1Jd", {"abcd"}},
    {"erase_below_blanks_from_the_cursor_down", "abcdef\r\nghi\r\njkl\x1b[A\x1b[A\r\x1b[3C\x1b[J", {"abc"}},
    {"erase_below_0_from_the_top_blanks_all", "ab\r\ncd\x1b[A\r\x1b[0Jx", {"x"}},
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
     "cDE\x1b[KF\x1b[BG\x1b[DH",
     {"ABCDEFGH"}},
    {"cursor_position_row_then_column", "ab\x1b[3;5Hc\x1b[1;2Hd", {"ad", "", "    c"}},
    {"cursor_position_f_as_h", "\x1b[2;3fx", {"", "  x"}},
    {"cursor_position_missing_or_zero_is_one", "\x1b[;4Hx\x1b[3Hy\x1b[0;0Hz", {"z  x", "", "y"}},
    {"cursor_position_home_draws_over_the_top", "abc\r\ndef\x1b[HX", {"Xbc", "def"}},
    {"cursor_position_clamped_to_the_screen", "\x1b[99;999Hz", {"", "", "", "", "",
                                                                "", "", "", "", "",
                                                                "", "", "", "", "",
                                                                "", "", "", "", "",
                                                                "", "", "", "", std::string(79, ' ') + "z"}},
    {"cursor_position_clamped_to_the_width", "\x1b[1;70Hz", {std::string(39, ' ') + "z"}, 40},
    {"cursor_position_with_a_private_marker_does_nothing", "ab\x1b[?2;1Hc", {"abc"}},
    {"an_unfinished_sequence_swallows_nothing_after_its_end", "A\x1b[12\r\nB", {"A", "B"}},
    {"a_string_without_its_end_hides_the_rest", "A\x1b]0;never ends\r\nB", {"A"}},
    {"sequence_of_too_many_parameters_is_dropped", "A\x1b[" + std::string(40, ';') + "1CB", {"AB"}},
    {"nothing_drawn_no_rows", "\x1b[40m\x1b[2J\r\n\r\n", {}},
};

class ReplayText : public testing::TestWithParam<TextCase> {};

TEST_P(ReplayText, RowsAsTheConsoleShowsThem) {
  const TextCase& c = GetParam();
  // The whole input at once, as the reference for the run below.
  EXPECT_EQ(Texts(ReplayBytes(c.bytes, c.width)), c.rows);
  // The same in pieces of one byte: the parser keeps its place.
  EXPECT_EQ(Texts(ReplayBytes(c.bytes, c.width, 1)), c.rows);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReplayText, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The attribute is a PC text byte: bits 0 to 2 the letter's colour, bit 3 bright, bits 4 to 6 the
// background, bit 7 blink.
struct ColourCase {
  const char* name;
  std::string bytes;  // followed by "X", whose attribute is checked
  int attribute;
};

// Tests are named by their case.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

// The escape codes number red 1 and blue 4, the attribute byte the other way round, so 31 gives 4
// and 34 gives 1. For "44;5" the byte is 0x80 for blink, 0x10 for the blue background and 7 for
// the grey letter still in force: 0x97. Bold is kept apart from the colour, so it adds 8 whether
// it comes before or after it, until a reset.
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
  // Stops the test here if no row came out, as the lines below index the first one.
  ASSERT_EQ(rows.chars.size(), 1u);
  EXPECT_EQ(rows.chars[0][0], 'X');
  // The cast matters where char is signed: 0x97 would otherwise compare as a negative number.
  EXPECT_EQ(static_cast<uint8_t>(rows.attrs[0][0]), GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayColour, testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Replay, ClearAndScrollBlankInTheCurrentColours) {
  // The "A" stands on row 1, so 24 line feeds reach row 25 and the 25th scrolls once. That makes
  // 26 rows: the one scrolled off and the 25 of the screen. The cell beside the "A" was only ever
  // cleared, in grey on red.
  ConsoleRows rows = ReplayBytes("\x1b[41m\x1b[2JA\x1b[44m" + std::string(25, '\n') + "B");
  ASSERT_EQ(rows.chars.size(), 26u);
  EXPECT_EQ(static_cast<uint8_t>(rows.attrs[0][1]), 0x47);   // cleared in red
  EXPECT_EQ(static_cast<uint8_t>(rows.attrs[25][1]), 0x17);  // scrolled in blue
}

// A picture far taller than the screen: every row is handed on once, in
// order, as it scrolls off; nothing is kept but the screen.
TEST(Replay, TallPictureHandsOnEveryRowInOrder) {
  // Counts instead of checking each row with an EXPECT, which could print 200000 failures. The row
  // count is also the number the next row must hold.
  struct Check {
    uint64_t rows = 0;
    uint64_t wrong = 0;
  } check;
  // Captures nothing, so that it converts to the plain function pointer the sink holds; its state
  // comes through the context.
  auto take = [](void* context, const uint8_t* chars, const uint8_t*, int width) {
    auto& c = *static_cast<Check*>(context);
    std::string expected = std::to_string(c.rows);
    std::string got(reinterpret_cast<const char*>(chars), expected.size());
    // The blank after the digits is needed for an exact match: where row 12 is due, a row holding
    // 123 would pass on its first two characters.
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
    // Feeds pieces of a little over 4096 bytes; the second condition sends the remainder after the
    // last row.
    if (piece.size() > 4096 || r + 1 == kRows) {
      ReplayFeed(replay, reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), sink);
      piece.clear();
    }
  }
  // After the last line end 24 numbered rows are still on the screen, and this hands them on. The
  // blank row under the cursor must not come with them, or the count would be 200001.
  ReplayFinish(replay, sink);
  EXPECT_EQ(check.rows, kRows);
  EXPECT_EQ(check.wrong, 0u);
}

// The frames of an ANSImation, as the replay reports them.
struct Frames {
  // The three lists run in parallel, one entry for each frame.
  std::vector<std::vector<std::string>> texts;  // each frame's rows 1..rows, trimmed
  std::vector<std::string> first_attrs;         // each frame's row 1 attributes
  std::vector<int> rows;
};

// Copies what it needs, because later frames are drawn over the same screen. Screen rows count
// from 1.
void TakeFrame(void* context, const Screen& screen, int width, int rows) {
  auto& f = *static_cast<Frames*>(context);
  std::vector<std::string> texts;
  for (int row = 1; row <= rows; ++row)
    texts.push_back(Trimmed(std::string(reinterpret_cast<const char*>(ScreenRowChars(screen, row)), width)));
  f.texts.push_back(texts);
  // Kept at full width, untrimmed, so that a test can also look at cells without a glyph. It is
  // read even when the frame has no rows, as for an empty file.
  f.first_attrs.emplace_back(reinterpret_cast<const char*>(ScreenRowAttrs(screen, 1)), width);
  f.rows.push_back(rows);
}

// The frame tests look at whole screens only, so rows handed on one by one are dropped.
void IgnoreRow(void*, const uint8_t*, const uint8_t*, int) {}

// How the bytes are fed: in one piece, a byte at a time, or a frame at a
// time through ReplayFeedFrame.
enum class Feeding { kWhole, kBytes, kFrames };

// Replays the bytes in the given way and collects the frames; all three ways must give the same
// list.
Frames ReplayFrames(const std::string& bytes, Feeding feeding) {
  Frames frames;
  Replay replay;
  ReplayStart(replay, 80);
  RowSink sink{IgnoreRow, &frames, TakeFrame};
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (feeding == Feeding::kWhole) {
    ReplayFeed(replay, data, bytes.size(), sink);
  } else if (feeding == Feeding::kBytes) {
    for (size_t at = 0; at < bytes.size(); ++at) ReplayFeed(replay, data + at, 1, sink);
  } else {
    size_t at = 0;
    while (at < bytes.size()) {
      size_t before = frames.texts.size();
      // Returns how many bytes it took, which can be fewer than it was given; the next call goes
      // on from there.
      at += ReplayFeedFrame(replay, data + at, bytes.size() - at, sink);
      // It stops at each frame's end, so each call ends one frame at most.
      EXPECT_EQ(frames.texts.size(), before + (replay.frame_ended ? 1 : 0));
      if (!replay.frame_ended) {
        // All taken, or the picture ended at character 26.
        EXPECT_TRUE(at == bytes.size() || replay.mode == ReplayMode::kEnded);
        break;
      }
    }
  }
  // The last frame has no home or clear after it, so it is reported only here. An empty file gets
  // its single blank frame here too.
  ReplayFinish(replay, sink);
  EXPECT_EQ(replay.frames, frames.texts.size());
  return frames;
}

struct FrameCase {
  const char* name;
  std::string bytes;
  std::vector<std::vector<std::string>> frames;
};

// Makes GoogleTest show the case by its name rather than by its raw bytes.
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

// Home leaves the screen as it is, so "six" is drawn over "two" while "BBB" stays in the third
// frame; a clear leaves nothing behind. A boundary counts only once something has been drawn since
// the last one: two clears in a row end one frame, and a home at the very end adds no blank frame.
const FrameCase kFrameCases[] = {
    {"three_frames_by_cursor_home",
     "\x1b[2Jone\r\nAAA\x1b[Htwo\r\nBBB\x1b[1;1Hsix",
     {{"one", "AAA"}, {"two", "BBB"}, {"six", "BBB"}}},
    {"frames_by_clearing", "one\r\n1\x1b[2Jtwo\x1b[2J\x1b[2Jthree", {{"one", "1"}, {"two"}, {"three"}}},
    {"every_spelling_of_home",
     "a\x1b[0;0Hb\x1b[;Hc\x1b[1Hd\x1b[fe\x1b[1;1ff",
     {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}}},
    {"other_positions_are_no_boundary", "a\x1b[1;2Hb\x1b[2;1Hc\x1b[Hd", {{"ab", "c"}, {"db", "c"}}},
    {"home_and_clear_before_drawing_are_no_boundary", "\x1b[H\x1b[2J\x1b[40m\x1b[Hx\x1b[1;1H", {{"x"}}},
    {"a_private_home_is_no_boundary", "a\x1b[?1;1Hb", {{"ab"}}},
    {"character_26_ends_the_last_frame", "a\x1b[Hb\x1a\x1b[Hc", {{"a"}, {"b"}}},
    {"an_empty_file_is_one_blank_frame", "", {{}}},
    {"a_still_picture_is_one_frame", "still\r\npicture\r\n", {{"still", "picture"}}},
};

// Named apart from ReplayFrames, which is both the function above and the suite of the plain tests
// below.
class ReplayFramesTest : public testing::TestWithParam<FrameCase> {};

TEST_P(ReplayFramesTest, FramesEndAtHomeAndClear) {
  const FrameCase& c = GetParam();
  for (Feeding feeding : {Feeding::kWhole, Feeding::kBytes, Feeding::kFrames}) {
    Frames got = ReplayFrames(c.bytes, feeding);
    EXPECT_EQ(got.texts, c.frames) << "feeding " << static_cast<int>(feeding);
    for (size_t i = 0; i < got.rows.size(); ++i) EXPECT_EQ(got.rows[i], static_cast<int>(c.frames[i].size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayFramesTest, testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayFrames, EachFrameKeepsItsColours) {
  // Bold green is in force when the clear comes, so the emptied cells take 0x0A. The blue
  // background set afterwards reaches only the cell of the "B": 0x10 and 0x0A make 0x1A.
  Frames got = ReplayFrames("\x1b[31mR\x1b[H\x1b[1;32mG\x1b[2J\x1b[44mB", Feeding::kWhole);
  ASSERT_EQ(got.texts.size(), 3u);
  EXPECT_EQ(static_cast<uint8_t>(got.first_attrs[0][0]), 0x04);
  EXPECT_EQ(static_cast<uint8_t>(got.first_attrs[1][0]), 0x0A);
  EXPECT_EQ(static_cast<uint8_t>(got.first_attrs[2][0]), 0x1A);
  EXPECT_EQ(static_cast<uint8_t>(got.first_attrs[2][1]), 0x0A);  // cleared in the colours then
}

TEST(ReplayFrames, FeedFrameStopsRightAfterTheEnd) {
  // The first frame ends after 2 letters and 3 bytes of home, at 5; the second takes 2 letters and
  // 4 bytes of clear, 6 more, up to 11; the last 2 bytes end no frame.
  const std::string bytes = "ab\x1b[Hcd\x1b[2Jef";
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  Frames frames;
  Replay replay;
  ReplayStart(replay, 80);
  RowSink sink{IgnoreRow, &frames, TakeFrame};
  EXPECT_EQ(ReplayFeedFrame(replay, data, bytes.size(), sink), 5u);
  EXPECT_TRUE(replay.frame_ended);
  EXPECT_EQ(ReplayFeedFrame(replay, data + 5, bytes.size() - 5, sink), 6u);
  EXPECT_TRUE(replay.frame_ended);
  EXPECT_EQ(ReplayFeedFrame(replay, data + 11, bytes.size() - 11, sink), 2u);
  EXPECT_FALSE(replay.frame_ended);
  // Reports "ef", the frame still open.
  ReplayFinish(replay, sink);
  EXPECT_EQ(frames.texts, (std::vector<std::vector<std::string>>{{"ab"}, {"cd"}, {"ef"}}));
}

}  // namespace
